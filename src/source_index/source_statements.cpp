/*
 * Cuts the token list into statements at each ";" and then reads the parts of the SELECT and LIMIT
 * ones. Splitting has to come first, because the later pass walks the statements and picks them by
 * the kind assigned here. Both passes accept incomplete text: a missing part becomes an empty span
 * or kNoIndex rather than an error.
 */
#include "source_index/source_index_parts.hpp"

namespace zavuro::source_index_parts {
namespace {

bool is_comment(const SourceToken& token) {
  return token.kind == SourceTokenKind::Comment;
}

// The first token that is not a comment decides the kind. A variable counts as an assignment only
// when "=" comes next, comments aside, so `$x;` is Other, as is a statement of comments alone.
StatementKind kind_of(const SourceIndex& index, std::uint32_t first, std::uint32_t end) {
  std::uint32_t head = next_code_token(index, first, end);
  if (head == end) {
    return StatementKind::Other;
  }
  const SourceToken& token = index.tokens[head];
  if (token.is_keyword(SourceKeyword::Extern)) {
    return StatementKind::Extern;
  }
  if (token.is_keyword(SourceKeyword::Select) || token.is_keyword(SourceKeyword::Limit)) {
    return StatementKind::Requirement;
  }
  if (token.kind == SourceTokenKind::Variable) {
    std::uint32_t after = next_code_token(index, head + 1, end);
    if (after < end && index.tokens[after].is_punctuation('=')) {
      return StatementKind::Assignment;
    }
  }
  return StatementKind::Other;
}

}  // namespace

// Every token belongs to exactly one statement: the statements follow each
// other without gaps, each closed by a ";" except perhaps the last.
void split_statements(SourceIndex& index) {
  const auto count = static_cast<std::uint32_t>(index.tokens.size());
  std::uint32_t first = 0;
  while (first < count) {
    std::uint32_t end = first;
    while (end < count && !index.tokens[end].is_punctuation(';')) {
      ++end;
    }
    const bool terminated = end < count;
    // The ";" belongs to the statement it closes, so end moves past it.
    if (terminated) {
      ++end;
    }
    std::uint32_t head = next_code_token(index, first, end);
    std::uint32_t last = end;
    // This matters for a last statement without ";", whose final tokens can be comments; otherwise
    // the last token is the ";" itself. It cannot pass head, which is not a comment when it lies
    // before end.
    while (last > head && is_comment(index.tokens[last - 1])) {
      --last;
    }
    SourceStatement statement{first, end, 0, 0, kind_of(index, first, end), terminated};
    if (head < end) {
      statement.start = index.tokens[head].start;
      statement.end = index.tokens[last - 1].end;
    } else {
      // A statement of comments alone has no code to span, so it takes the bytes of all its
      // comments.
      statement.start = index.tokens[first].start;
      statement.end = index.tokens[end - 1].end;
    }
    index.statements.push_back(statement);
    first = end;
  }
}

void gather_requirements(SourceIndex& index) {
  for (std::uint32_t s = 0; s < index.statements.size(); ++s) {
    const SourceStatement& statement = index.statements[s];
    if (statement.kind != StatementKind::Requirement) {
      continue;
    }
    std::uint32_t keyword = next_code_token(index, statement.first_token, statement.end_token);
    SourceRequirement requirement{s, keyword, 0, 0, kNoIndex, kNoIndex};
    // The quantity: what stands between the keyword and the first FROM, or
    // else the one token after the keyword.
    std::uint32_t quantity_first = next_code_token(index, keyword + 1, statement.end_token);
    std::uint32_t quantity_last = quantity_first;
    for (std::uint32_t t = quantity_first; t < statement.end_token; ++t) {
      const SourceToken& token = index.tokens[t];
      if (token.is_keyword(SourceKeyword::From) || token.kind == SourceTokenKind::Punctuation) {
        // A "-" is the one punctuation mark that does not end the quantity, so `SELECT 1-3 FROM`
        // yields "1-3".
        if (!token.is_punctuation('-')) {
          break;
        }
      }
      if (!is_comment(token)) {
        // Moving the end only past code leaves a comment before FROM out of the quantity, while
        // one between two parts stays inside the span.
        quantity_last = t + 1;
      }
    }
    if (quantity_last > quantity_first) {
      requirement.quantity_start = index.tokens[quantity_first].start;
      requirement.quantity_end = index.tokens[quantity_last - 1].end;
    } else {
      // With no quantity, as in `SELECT FROM`, the span is empty and sits right behind the
      // keyword.
      requirement.quantity_start = requirement.quantity_end = index.tokens[keyword].end;
    }
    // The description and the priority follow the first and second ":"
    // outside brackets.
    int depth = 0;
    int colons = 0;
    for (std::uint32_t t = keyword + 1; t < statement.end_token && colons < 2; ++t) {
      const SourceToken& token = index.tokens[t];
      if (token.is_punctuation('[') || token.is_punctuation('(')) {
        ++depth;
      } else if ((token.is_punctuation(']') || token.is_punctuation(')')) && depth > 0) {
        // The depth stops at zero, so a stray closing bracket cannot hide the colons after it.
        --depth;
      } else if (token.is_punctuation(':') && depth == 0) {
        ++colons;
        std::uint32_t value = next_code_token(index, t + 1, statement.end_token);
        if (value == statement.end_token) {
          continue;
        }
        const SourceTokenKind kind = index.tokens[value].kind;
        // A value of the wrong kind leaves its field at kNoIndex, but the colon still counts: in
        // `: : 5` the description is absent and 5 is the priority.
        if (colons == 1 && (kind == SourceTokenKind::String || kind == SourceTokenKind::Variable)) {
          requirement.description_token = value;
        } else if (colons == 2 &&
                   (kind == SourceTokenKind::Number || kind == SourceTokenKind::Variable)) {
          requirement.priority_token = value;
        }
      }
    }
    index.requirements.push_back(requirement);
  }
}

}  // namespace zavuro::source_index_parts
