/*
 * Sets the desktop wallpaper through the freedesktop wallpaper portal on the session bus when the
 * build has Qt DBus. Without it, Available() is false and SetWallpaperUri fails with a message.
 * Both builds use the same three portal names.
 */
#include "viewer/ui/wallpaper_portal.h"

#ifdef KELVRA_WITH_DBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariantMap>
#endif

namespace kelvra {

#ifdef KELVRA_WITH_DBUS
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");

}  // namespace

// Returns false when there is no session bus.
bool TDBusWallpaperPortal::Available() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // The portal service may run without the wallpaper interface; its version says it is there.
  QDBusInterface properties(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
  // A valid reply to the Properties Get call for "version" is the only thing checked; its value is
  // not read.
  const QDBusReply<QDBusVariant> version = properties.call(QStringLiteral("Get"), kInterface, QStringLiteral("version"));
  return version.isValid();
}

// The empty first argument is the parent window handle. The options ask for no preview and for
// both the desktop and the lock screen.
bool TDBusWallpaperPortal::SetWallpaperUri(const std::string& uri, std::string& error) {
  QDBusInterface portal(kService, kPath, kInterface, QDBusConnection::sessionBus());
  const QVariantMap options{{QStringLiteral("show-preview"), false}, {QStringLiteral("set-on"), QStringLiteral("both")}};
  const QDBusReply<QDBusObjectPath> reply =
      portal.call(QStringLiteral("SetWallpaperURI"), QString(), QString::fromStdString(uri), options);
  // A reply that cannot be made valid carries the bus error, whose message is copied into error.
  if (!reply.isValid()) {
    error = reply.error().message().toStdString();
    return false;
  }
  // The returned object path is a request handle. The result is true once the call is accepted,
  // and the request's later response is not waited for.
  return true;
}
#else
// Without the session bus, callers see no portal and get a fixed error text.
bool TDBusWallpaperPortal::Available() { return false; }

bool TDBusWallpaperPortal::SetWallpaperUri(const std::string&, std::string& error) {
  error = "No session bus in this build.";
  return false;
}
#endif

}  // namespace kelvra
