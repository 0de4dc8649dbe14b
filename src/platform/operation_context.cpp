/*
 * Keeps the step text in a single global string; the setter replaces it, and the returned
 * reference shows later changes.
 */
#include "platform/operation_context.h"

namespace kelvra {

namespace {
std::string g_context;
}

void SetOperationContext(std::string text) { g_context = std::move(text); }
const std::string& OperationContext() { return g_context; }

}  // namespace kelvra
