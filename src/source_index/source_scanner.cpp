#include "source_index/source_scanner.hpp"

#include <vector>

#include "base/input_size_limit.hpp"
#include "base/internal_fault.hpp"
#include "source_index/selector_functions.hpp"

namespace zavuro {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_letter(char c) {
  return is_upper(c) || (c >= 'a' && c <= 'z');
}
bool is_var_start(char c) {
  return is_letter(c) || c == '_';
}
bool is_var_continue(char c) {
  return is_var_start(c) || is_digit(c);
}
bool is_department_char(char c) {
  return is_upper(c) || c == '&';
}

// What the grammar may take at the next token, judged from the tokens before
// it. It decides only what the grammar decides by place: whether SELECT,
// LIMIT, FROM and extern count as keywords when letters or digits follow them
// directly (SELECT1FROMCLASS(...) is valid).
enum class Slot : std::uint8_t { ItemStart, Quantity, From, Selector, Argument, Other };

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<SourceToken> run() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == ' ' || c == '\t') {
        ++i_;
      } else if (c == '\n') {
        ++i_;
        ++line_;
      } else if (c == '\r') {
        i_ += at(i_ + 1) == '\n' ? 2 : 1;
        ++line_;
      } else if (c == '/' && at(i_ + 1) == '/') {
        comment();
      } else if (c == '"') {
        string();
      } else if (c == '$' && is_var_start(at(i_ + 1))) {
        std::size_t end = i_ + 2;
        while (end < text_.size() && is_var_continue(text_[end])) {
          ++end;
        }
        emit(SourceTokenKind::Variable, end);
      } else if (is_digit(c)) {
        std::size_t end = i_;
        while (end < text_.size() && is_digit(text_[end])) {
          ++end;
        }
        emit(SourceTokenKind::Number, end);
      } else if (is_var_start(c) || c == '&') {
        word();
      } else if (is_punctuation(c)) {
        emit(SourceTokenKind::Punctuation, i_ + 1, static_cast<std::uint8_t>(c));
      } else {
        unknown_character();
      }
    }
    return std::move(tokens_);
  }

 private:
  static bool is_punctuation(char c) {
    switch (c) {
      case '(':
      case ')':
      case '[':
      case ']':
      case ',':
      case ';':
      case ':':
      case '=':
      case '-':
        return true;
      default:
        return false;
    }
  }

  char at(std::size_t offset) const { return offset < text_.size() ? text_[offset] : '\0'; }

  bool starts_with(std::string_view word) const { return text_.substr(i_).starts_with(word); }

  void emit(SourceTokenKind kind, std::size_t end, std::uint8_t detail = 0) {
    tokens_.push_back(SourceToken{static_cast<std::uint32_t>(i_), static_cast<std::uint32_t>(end),
                                  line_, kind, detail});
    i_ = end;
    follow(tokens_.back());
  }

  // A comment runs to the "\n"; a lone "\r" inside it breaks the line, so the
  // rest of it is a token of the next line. The "\r" of a "\r\n" is left to
  // the line break.
  void comment() {
    std::size_t segment = i_;
    std::size_t cursor = i_;
    while (cursor < text_.size() && text_[cursor] != '\n') {
      if (text_[cursor] == '\r') {
        if (cursor > segment) {
          tokens_.push_back(SourceToken{static_cast<std::uint32_t>(segment),
                                        static_cast<std::uint32_t>(cursor), line_,
                                        SourceTokenKind::Comment, 0});
        }
        if (at(cursor + 1) == '\n') {
          i_ = cursor;
          return;
        }
        ++line_;
        segment = cursor + 1;
      }
      ++cursor;
    }
    if (cursor > segment) {
      tokens_.push_back(SourceToken{static_cast<std::uint32_t>(segment),
                                    static_cast<std::uint32_t>(cursor), line_,
                                    SourceTokenKind::Comment, 0});
    }
    i_ = cursor;
  }

  void string() {
    std::size_t cursor = i_ + 1;
    while (cursor < text_.size() && text_[cursor] != '\n' && text_[cursor] != '\r') {
      if (text_[cursor] == '"') {
        if (at(cursor + 1) == '"') {
          cursor += 2;
          continue;
        }
        emit(SourceTokenKind::String, cursor + 1);
        return;
      }
      ++cursor;
    }
    emit(SourceTokenKind::String, cursor, 1);
  }

  void unknown_character() {
    std::size_t end = i_ + 1;
    if (static_cast<unsigned char>(text_[i_]) >= 0xC0) {
      while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
        ++end;
      }
    }
    emit(SourceTokenKind::Unknown, end);
  }

  void word() {
    if (slot_ == Slot::ItemStart || slot_ == Slot::Selector) {
      for (auto [spelling, keyword] :
           {std::pair{std::string_view("SELECT"), SourceKeyword::Select},
            std::pair{std::string_view("LIMIT"), SourceKeyword::Limit}}) {
        // A digit may follow at once (the quantity); a letter makes it a name.
        if (starts_with(spelling) && !is_var_start(at(i_ + spelling.size()))) {
          emit_keyword(keyword, spelling.size());
          return;
        }
      }
    }
    if (slot_ == Slot::ItemStart && starts_with("extern") && !is_var_continue(at(i_ + 6))) {
      emit_keyword(SourceKeyword::Extern, 6);
      return;
    }
    if (slot_ == Slot::From && starts_with("FROM")) {
      emit_keyword(SourceKeyword::From, 4);
      return;
    }
    if (class_argument()) {
      return;
    }
    if (!is_var_continue(text_[i_])) {
      unknown_character();
      return;
    }
    std::size_t end = i_;
    while (end < text_.size() && is_var_continue(text_[end])) {
      ++end;
    }
    std::string_view name = text_.substr(i_, end - i_);
    if (name == "SELECT") {
      emit(SourceTokenKind::Keyword, end, static_cast<std::uint8_t>(SourceKeyword::Select));
    } else if (name == "LIMIT") {
      emit(SourceTokenKind::Keyword, end, static_cast<std::uint8_t>(SourceKeyword::Limit));
    } else if (name == "FROM") {
      emit(SourceTokenKind::Keyword, end, static_cast<std::uint8_t>(SourceKeyword::From));
    } else if (name == "extern") {
      emit(SourceTokenKind::Keyword, end, static_cast<std::uint8_t>(SourceKeyword::Extern));
    } else if (auto function = selector_function_named(name)) {
      emit(SourceTokenKind::Function, end, static_cast<std::uint8_t>(*function));
    } else {
      emit(SourceTokenKind::Name, end);
    }
  }

  void emit_keyword(SourceKeyword keyword, std::size_t length) {
    emit(SourceTokenKind::Keyword, i_ + length, static_cast<std::uint8_t>(keyword));
  }

  // A department code, blanks and a four-digit number with an optional L, as
  // the grammar takes them: first a code of three or four of A-Z and &
  // (greedily four), else a run of five or more letters or the first one or
  // two of them (codes of the wrong shape, which the catalog check refuses).
  bool class_argument() {
    std::size_t code = 0;
    while (code < 4 && is_department_char(at(i_ + code))) {
      ++code;
    }
    if (code >= 3 && course_number_after(i_ + code)) {
      return true;
    }
    std::size_t letters = 0;
    while (is_letter(at(i_ + letters))) {
      ++letters;
    }
    if (letters >= 5) {
      return course_number_after(i_ + letters);
    }
    if (letters >= 1) {
      return course_number_after(i_ + std::min<std::size_t>(letters, 2));
    }
    return false;
  }

  bool course_number_after(std::size_t code_end) {
    std::size_t number = code_end;
    while (at(number) == ' ') {
      ++number;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      if (!is_digit(at(number + k))) {
        return false;
      }
    }
    std::size_t number_end = number + 4 + (at(number + 4) == 'L' ? 1 : 0);
    emit(SourceTokenKind::Department, code_end);
    i_ = number;
    emit(SourceTokenKind::ClassNumber, number_end);
    return true;
  }

  // Where the token just read leaves the grammar. Brackets are matched on a
  // stack, which every ";" empties: no ";" can stand inside brackets, so a
  // bracket left open does not reach into the next item.
  void follow(const SourceToken& token) {
    switch (token.kind) {
      case SourceTokenKind::Comment:
        return;
      case SourceTokenKind::Keyword:
        if (token.keyword() == SourceKeyword::From) {
          slot_ = Slot::Selector;
        } else if (token.keyword() == SourceKeyword::Extern) {
          slot_ = Slot::Other;
        } else {
          slot_ = Slot::Quantity;
        }
        return;
      case SourceTokenKind::Number:
      case SourceTokenKind::Variable:
        slot_ = slot_ == Slot::Quantity || slot_ == Slot::From ? Slot::From : Slot::Other;
        return;
      case SourceTokenKind::Punctuation:
        break;
      default:
        slot_ = Slot::Other;
        return;
    }
    switch (token.punctuation()) {
      case '[':
      case '(':
        brackets_.push_back(token.punctuation());
        slot_ = token.punctuation() == '[' ? Slot::Selector : Slot::Argument;
        return;
      case ']':
      case ')':
        if (!brackets_.empty()) {
          brackets_.pop_back();
        }
        slot_ = Slot::Other;
        return;
      case ',':
        slot_ = brackets_.empty()         ? Slot::Other
                : brackets_.back() == '[' ? Slot::Selector
                                          : Slot::Argument;
        return;
      case '=':
        slot_ = Slot::Selector;
        return;
      case ';':
        brackets_.clear();
        slot_ = Slot::ItemStart;
        return;
      case '-':
        slot_ = slot_ == Slot::From ? Slot::From : Slot::Other;
        return;
      default:
        slot_ = Slot::Other;
        return;
    }
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 0;
  Slot slot_ = Slot::ItemStart;
  std::vector<char> brackets_;
  std::vector<SourceToken> tokens_;
};

}  // namespace

std::vector<SourceToken> scan_source(std::string_view text) {
  if (text.size() > kLargestInputBytes) {
    throw InternalFault("a source text of 4 GiB or more cannot be indexed");
  }
  return Scanner(text).run();
}

}  // namespace zavuro
