// The orders of the file list. Each sort builds one key per record first (collation
// keys of the current locale for texts, unsigned 64-bit numbers for sizes and dates)
// and then moves only record numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "explorer/listing.h"

namespace kelvra {

enum class TSortKey { Name, Size, Date, Type, Family, Comment };

struct TSortOrder {
  TSortKey Key = TSortKey::Name;
  bool Descending = false;
  friend bool operator==(const TSortOrder&, const TSortOrder&) = default;
};

// Folders come first in the name and type orders (ascending; descending reverses the
// whole key). The family order compares the tail of the name from its last space, with
// runs of digits compared as numbers. Ties keep the listing's order.
void SortListing(TListing& listing, TSortOrder order);

// The collation key of a text: case folded, in the locale's order; with numbers, runs
// of digits compare by value.
std::string CollationKey(std::string_view text, bool numbers);

// The tail of a name that the family order compares: from its last space, space
// included; a name without a space whole.
std::string_view FamilyTail(std::string_view fileName);

// The chosen order and the direction flags of the column header clicks.
struct TSortState {
  TSortOrder Order;
  int DirFlag = 0;      // 0 after a "+" menu entry, 1 after a "-" entry
  int DateFlag = 0;
  int TypeFlag = 0;
  int CommentFlag = 0;

  // A menu entry: the order and the direction flag it leaves.
  void Choose(TSortOrder order);
  // A click on column 0 Name, 1 Size, 2 Date Modified, 3 Type/Dimensions, 4 Comment:
  // the order it sorts by.
  TSortOrder HeaderClick(int column);
};

}  // namespace kelvra
