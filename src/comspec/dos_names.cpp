/*
 * Compares DOS text by trimming blanks and tabs and folding ASCII letters byte by byte, so the
 * locale has no say. Two texts have the same FoldDosText exactly when SameDosText holds; both must
 * keep using the same trimming and folding.
 */
#include "comspec/dos_names.h"

namespace comspec {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only ASCII letters: DOS folds no other byte of a command line.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

// The result points into the caller's text, which must outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameDosText(std::string_view a, std::string_view b) {
  return SameDosName(TrimBlanks(a), TrimBlanks(b));
}

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string FoldDosText(std::string_view text) {
  text = TrimBlanks(text);
  std::string folded(text);
  for (char& c : folded) c = Upper(c);
  return folded;
}

}  // namespace comspec
