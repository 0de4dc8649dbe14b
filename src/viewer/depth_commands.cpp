/*
 * Maps the colour-depth menu items to rows of the operation table and runs them on the picture
 * document. A constant table ties each reduce item to its menu name, operation name and whether it
 * asks for a method. The reduce rows that ask show a three-step scale and pass the chosen step as
 * the operation's argument, while the poster rows run at once. Promotion chooses its operation
 * from the target depth and skips pictures already that deep.
 */
#include "viewer/depth_commands.h"

namespace kelvra {
namespace {

struct TReduceRow {
  TReduceItem Item;
  const char* MenuItem;
  const char* Operation;
  bool Asks;  // the poster items take no method
};

// There is one row for each of the six TReduceItem values; Asks is false only for the two poster
// rows.
constexpr TReduceRow kReduceRows[] = {
    {TReduceItem::Colors256, "mnu8bpp1", "Reduce256", true},
    {TReduceItem::Poster256, "mnu8poster", "Posterize256", false},
    {TReduceItem::Grays256, "mnu8gray", "ReduceGray256", true},
    {TReduceItem::Colors16, "mnu4bpp1", "Reduce16", true},
    {TReduceItem::Poster16, "mnu4poster", "Posterize16", false},
    {TReduceItem::BlackWhite, "mnu1bpp1", "ReduceBW", true},
};

const TReduceRow& RowOf(TReduceItem item) {
  for (const TReduceRow& r : kReduceRows)
    if (r.Item == item) return r;
  // An item with no row falls back to the first row.
  return kReduceRows[0];
}

}  // namespace

bool PromoteTo(TPictureDocument& document, int bits) {
  // Any bits other than 4 or 8 means 24; for example, bits = 1 runs "PromoteTo24" with target 24.
  const char* name = bits == 4 ? "PromoteTo4" : bits == 8 ? "PromoteTo8" : "PromoteTo24";
  const int target = bits == 4 || bits == 8 ? bits : 24;
  if (document.Bitmap().Empty() || document.PictureDepth() >= target) return false;
  return document.Apply(MakeCall(name), "Promote");
}

std::string_view ReduceMenuItem(TReduceItem item) { return RowOf(item).MenuItem; }
std::string_view ReduceOperation(TReduceItem item) { return RowOf(item).Operation; }

TScrollValueSetup ReductionMethodSetup() { return ScrollSteps(0, 2, 2, 1, true); }

bool ReduceTo(TPictureDocument& document, TReduceItem item) {
  const TReduceRow& row = RowOf(item);
  if (document.Bitmap().Empty() || !document.PictureShown()) return false;
  if (!row.Asks) return document.Apply(MakeCall(row.Operation), "Reduce colors");
  const int32_t step = ShowScrollValueDialog(kReductionMethodTitle, "Standard", "Optimal", ReductionMethodSetup());
  // Cancelling the scale applies nothing; any other step becomes the operation's single argument.
  if (step == kScrollValueCancelled) return false;
  return document.Apply(MakeCall(row.Operation, {step}), "Reduce colors");
}

}  // namespace kelvra
