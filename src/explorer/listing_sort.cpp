/*
 * Sorts a listing by reordering DisplayOrder only, with one key built per record index and a
 * stable sort. Size and date compare 64-bit numbers. Name, type, family and comment keys are
 * locale collation keys of lower-cased text, with raw bytes breaking ties. TSortState keeps a
 * direction flag for each column, so repeated header clicks switch direction.
 */
#include "explorer/listing_sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelvra {

namespace {

constexpr size_t kNumberWidth = 20;  // digits of the largest 64-bit number

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading zeros are dropped and each digit run is padded to 20 digits: "Img007" becomes "img" plus
// nineteen zeros and "7", which sorts before "img" plus eighteen zeros and "10". A run of zeros
// keeps one "0". Runs longer than 20 digits are copied unpadded.
std::string Folded(std::string_view text, bool numbers) {
  std::string s;
  s.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (numbers && IsDigit(c)) {
      size_t end = i;
      while (end < text.size() && IsDigit(text[end])) ++end;
      size_t first = i;
      while (first + 1 < end && text[first] == '0') ++first;
      const size_t digits = end - first;
      // Left-padded to one width, numbers order by value in any collation.
      if (digits <= kNumberWidth) s.append(kNumberWidth - digits, '0');
      s.append(text.substr(first, digits));
      i = end;
      continue;
    }
    s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    ++i;
  }
  return s;
}

std::string ExtensionKey(const TFileRecord& r) {
  // ExtraExt is used when it is set; otherwise the extension is taken from Name and cut to 12
  // characters.
  if (!r.ExtraExt.Empty()) return std::string(r.ExtraExt.View());
  return TypeExtension(r.Name.View()).substr(0, 12);
}

template <typename Key, typename Less>
void SortByKeys(TListing& l, const std::vector<Key>& keys, bool descending, Less less) {
  // Keys are indexed by record number because DisplayOrder holds record numbers. Descending swaps
  // the arguments, and the stable sort keeps equal keys in their previous order.
  std::stable_sort(l.DisplayOrder.begin(), l.DisplayOrder.end(), [&](uint32_t a, uint32_t b) {
    return descending ? less(keys[b], keys[a]) : less(keys[a], keys[b]);
  });
}

struct TTextKey {
  bool Folder = false;  // ahead of files where the order puts folders first
  std::string Collated;
  std::string_view Raw;
};

}  // namespace

std::string CollationKey(std::string_view text, bool numbers) {
  const std::string folded = Folded(text, numbers);
  std::string key(folded.size() * 4 + 16, '\0');
  // The buffer starts at four times the length plus 16. If strxfrm reports a length of at least
  // the buffer size, the contents are unusable, so the buffer is grown and the call repeated.
  // Comparing the resulting bytes matches strcoll on the folded text.
  size_t n = std::strxfrm(key.data(), folded.c_str(), key.size());
  if (n >= key.size()) {
    key.resize(n + 1);
    n = std::strxfrm(key.data(), folded.c_str(), key.size());
  }
  key.resize(n);
  return key;
}

// The tail includes its space: "Summer Beach" gives " Beach", and a name without a space is used
// whole.
std::string_view FamilyTail(std::string_view name) {
  const size_t space = name.rfind(' ');
  return space == std::string_view::npos ? name : name.substr(space);
}

void SortListing(TListing& l, TSortOrder order) {
  const size_t n = l.Records.size();
  switch (order.Key) {
    case TSortKey::Size:
    case TSortKey::Date: {
      std::vector<uint64_t> keys(n);
      for (size_t i = 0; i < n; ++i) {
        const TFileRecord& r = l.Records[i];
        // The date key puts the DOS date in the high 32 bits and the milliseconds of the day in
        // the low 32.
        keys[i] = order.Key == TSortKey::Size ? r.Size() : (uint64_t{r.FileDate} << 32) | r.FileTimeMs;
      }
      SortByKeys(l, keys, order.Descending, std::less<uint64_t>());
      return;
    }
    default:
      break;
  }
  std::vector<std::string> names(n);
  std::vector<TTextKey> keys(n);
  for (size_t i = 0; i < n; ++i) {
    const TFileRecord& r = l.Records[i];
    names[i] = r.FileName();
    TTextKey& k = keys[i];
    switch (order.Key) {
      case TSortKey::Name:
        k.Folder = r.IsFolder();
        k.Collated = CollationKey(names[i], false);
        k.Raw = names[i];
        break;
      case TSortKey::Type:
        k.Folder = r.IsFolder();
        // The extension comes first, so names are compared only within one extension.
        k.Collated = CollationKey(ExtensionKey(r) + '\x01' + names[i], false);
        k.Raw = names[i];
        break;
      case TSortKey::Family:
        // Folder stays false here, so folders mix with files.
        k.Raw = FamilyTail(names[i]);
        k.Collated = CollationKey(k.Raw, true);
        break;
      default:
        // The comment replaces the name in names[i], so Raw keeps pointing at storage that lives
        // through the sort.
        names[i] = l.Comment(r);
        k.Raw = names[i];
        k.Collated = CollationKey(k.Raw, false);
        break;
    }
  }
  SortByKeys(l, keys, order.Descending, [](const TTextKey& a, const TTextKey& b) {
    // Descending reverses the whole comparison, so folders come first ascending and last
    // descending.
    if (a.Folder != b.Folder) return a.Folder;
    if (const int c = a.Collated.compare(b.Collated); c != 0) return c < 0;
    return a.Raw < b.Raw;
  });
}

void TSortState::Choose(TSortOrder order) {
  Order = order;
  // Name, size and date share DirFlag; type and comment keep their own flags.
  if (order.Key == TSortKey::Name || order.Key == TSortKey::Size || order.Key == TSortKey::Date)
    DirFlag = order.Descending ? 1 : 0;
}

TSortOrder TSortState::HeaderClick(int column) {
  auto alternate = [](int& flag) {
    const bool descending = flag != 0;
    flag = descending ? 0 : 1;
    return descending;
  };
  switch (column) {
    case 0:
    case 1: {
      // Columns 0 and 1 sort descending when DirFlag is 0 and then set it to 1. The other columns,
      // through alternate, sort descending when their flag is nonzero.
      const bool descending = DirFlag == 0;
      DirFlag = descending ? 1 : 0;
      Order = {column == 0 ? TSortKey::Name : TSortKey::Size, descending};
      break;
    }
    case 2:
      Order = {TSortKey::Date, alternate(DateFlag)};
      break;
    case 3:
      Order = {TSortKey::Type, alternate(TypeFlag)};
      break;
    default:
      Order = {TSortKey::Comment, alternate(CommentFlag)};
      break;
  }
  return Order;
}

}  // namespace kelvra
