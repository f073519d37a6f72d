#pragma once
// A text kept once for the whole process: an object's name and tag are a pointer (8 bytes)
// instead of a std::string (32), and copying one (every block copied from its template) copies
// the pointer. Made for a small vocabulary, such as the names and tags of templates, blocks and
// interface parts: the table keeps every distinct text it is given until the process ends.
#include <iosfwd>
#include <string>
#include <string_view>

class InternedString {
 public:
  InternedString() : text_(&Empty()) {}
  InternedString(std::string_view text) : text_(&Intern(text)) {}    // NOLINT: as a string
  InternedString(const std::string& text) : text_(&Intern(text)) {}  // NOLINT
  InternedString(const char* text) : text_(&Intern(text)) {}         // NOLINT

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: reads as the string it holds
  operator std::string_view() const { return *text_; }    // NOLINT
  const char* c_str() const { return text_->c_str(); }
  size_t size() const { return text_->size(); }
  bool empty() const { return text_->empty(); }

  InternedString& operator+=(std::string_view more);

  // Equal texts share one entry, so two interned strings compare as pointers.
  friend bool operator==(const InternedString& a, const InternedString& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const InternedString& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const InternedString& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const InternedString& a, const char* b) { return *a.text_ == b; }

 private:
  static const std::string& Intern(std::string_view text);
  static const std::string& Empty();
  const std::string* text_;
};

inline std::string operator+(const InternedString& a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  return out.append(a.str()).append(b);
}
inline std::string operator+(std::string_view a, const InternedString& b) {
  std::string out;
  out.reserve(a.size() + b.size());
  return out.append(a).append(b.str());
}

std::ostream& operator<<(std::ostream& out, const InternedString& text);
