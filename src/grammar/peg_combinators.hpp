#pragma once

// The building blocks that grammar rules are written with. Each is a small
// value with `bool operator()(Engine&) const`: it matches, possibly consuming
// input and yielding nodes, or fails and leaves position and nodes as they
// were. A rule is referred to by its function, a literal by its string.
//
//   seq(a, b, c)           a b c (whitespace skipped between them when spaced)
//   choice(a, b)           a / b
//   opt(a)                 a?
//   star(a), plus(a)       a*, a+
//   exactly<n>(a)          a{n}
//   between<m, n>(a)       a{m,n}
//   at_least<n>(a)         a{n,}
//   not_(a)                !a
//   char_range('a', 'z')   [a-z]
//   byte_in(set)           one byte of an ASCII set, such as [a-zA-Z_]
//   bytes_in<n>(set)       n or more bytes of the set, with no skips between
//   any_char               .
//   start_of_input, end_of_input

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "grammar/peg_engine.hpp"

namespace zavuro::peg {

// The implicit skip between elements in spaced mode. The grammar defines it
// (it is made of its WHITESPACE and COMMENT rules); it does nothing unless the
// engine is spaced.
void implicit_skip(Engine& engine);

using RuleFunction = bool (*)(Engine&);

struct Literal {
  std::string_view text;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.literal(text); }
};

struct CharRange {
  char low;
  char high;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.char_range(low, high); }
};

// Both refer to a set of static storage, which is not copied for each use.
struct ByteIn {
  const ByteSet* set;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.take_one_of(*set); }
};

template <std::size_t Min>
struct BytesIn {
  const ByteSet* set;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    const Engine::Mark start = engine.mark();
    if (engine.take_while(*set) >= Min) {
      return true;
    }
    engine.restore(start);
    return false;
  }
};

struct StringText {
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    engine.take_string_text();
    return true;
  }
};

struct AnyChar {
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.any_char(); }
};

struct StartOfInput {
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.at_start(); }
};

struct EndOfInput {
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const { return engine.at_end(); }
};

inline constexpr AnyChar any_char;
inline constexpr StartOfInput start_of_input;
inline constexpr EndOfInput end_of_input;

constexpr CharRange char_range(char low, char high) {
  return CharRange{low, high};
}

constexpr ByteIn byte_in(const ByteSet& set) {
  return ByteIn{&set};
}

template <std::size_t Min>
constexpr BytesIn<Min> bytes_in(const ByteSet& set) {
  return BytesIn<Min>{&set};
}

// The inside of a string literal, up to its closing quote; see
// Engine::take_string_text.
inline constexpr StringText string_text;

// Lets rules write a literal as a plain string and a rule as its function.
constexpr Literal as_parser(const char* text) {
  return Literal{text};
}
constexpr RuleFunction as_parser(RuleFunction rule) {
  return rule;
}
template <class Parser>
constexpr Parser as_parser(Parser parser) {
  return parser;
}

template <class Element>
using ParserOf = decltype(as_parser(std::declval<Element>()));

template <class First, class... Rest>
struct Sequence {
  First first;
  std::tuple<Rest...> rest;

  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    const Engine::Mark start = engine.mark();
    if (first(engine) && match_rest(engine, std::index_sequence_for<Rest...>{})) {
      return true;
    }
    engine.restore(start);
    return false;
  }

  template <std::size_t... Index>
  ZAVURO_PEG_INLINE bool match_rest(Engine& engine, std::index_sequence<Index...>) const {
    return ((implicit_skip(engine), std::get<Index>(rest)(engine)) && ...);
  }
};

template <class... Alternatives>
struct Choice {
  std::tuple<Alternatives...> alternatives;

  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    return match_first(engine, std::index_sequence_for<Alternatives...>{});
  }

  template <std::size_t... Index>
  ZAVURO_PEG_INLINE bool match_first(Engine& engine, std::index_sequence<Index...>) const {
    bool matched = false;
    static_cast<void>(
        (((matched = std::get<Index>(alternatives)(engine)) || engine.stopped()) || ...));
    return matched;
  }
};

template <class Element>
struct Optional {
  Element element;

  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    element(engine);
    return !engine.stopped();
  }
};

// Greedy, no giving back. Every iteration after the first is preceded by the
// implicit skip; an iteration whose element fails is undone, skip included.
template <class Element>
ZAVURO_PEG_INLINE bool repeat_greedily(Engine& engine, const Element& element) {
  if (!element(engine)) {
    return !engine.stopped();
  }
  while (true) {
    const Engine::Mark before = engine.mark();
    implicit_skip(engine);
    if (!element(engine)) {
      engine.restore(before);
      return !engine.stopped();
    }
  }
}

template <class Element>
struct ZeroOrMore {
  Element element;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    return repeat_greedily(engine, element);
  }
};

// a{min,max}: min copies of a, then max - min copies of a? (or a* when
// unbounded), as one sequence.
inline constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

template <std::size_t Min, std::size_t Max, class Element>
struct Repetition {
  Element element;

  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    const Engine::Mark start = engine.mark();
    for (std::size_t index = 0; index < Min; ++index) {
      if (index > 0) {
        implicit_skip(engine);
      }
      if (!element(engine)) {
        engine.restore(start);
        return false;
      }
    }
    if constexpr (Max == kUnbounded) {
      if (Min > 0) {
        implicit_skip(engine);
      }
      if (!repeat_greedily(engine, element)) {
        engine.restore(start);
        return false;
      }
    } else {
      for (std::size_t index = Min; index < Max; ++index) {
        if (index > 0) {
          implicit_skip(engine);
        }
        element(engine);
      }
    }
    if (engine.stopped()) {
      engine.restore(start);
      return false;
    }
    return true;
  }
};

template <class Element>
struct NotFollowedBy {
  Element element;
  ZAVURO_PEG_INLINE bool operator()(Engine& engine) const {
    return engine.negative_lookahead(element);
  }
};

template <class First, class... Rest>
constexpr auto seq(First first, Rest... rest) {
  return Sequence<ParserOf<First>, ParserOf<Rest>...>{as_parser(first), {as_parser(rest)...}};
}

template <class... Alternatives>
constexpr auto choice(Alternatives... alternatives) {
  return Choice<ParserOf<Alternatives>...>{{as_parser(alternatives)...}};
}

template <class Element>
constexpr auto opt(Element element) {
  return Optional<ParserOf<Element>>{as_parser(element)};
}

template <class Element>
constexpr auto star(Element element) {
  return ZeroOrMore<ParserOf<Element>>{as_parser(element)};
}

// a+ is a a*.
template <class Element>
constexpr auto plus(Element element) {
  return Repetition<1, kUnbounded, ParserOf<Element>>{as_parser(element)};
}

template <std::size_t N, class Element>
constexpr auto exactly(Element element) {
  return Repetition<N, N, ParserOf<Element>>{as_parser(element)};
}

template <std::size_t Min, std::size_t Max, class Element>
constexpr auto between(Element element) {
  return Repetition<Min, Max, ParserOf<Element>>{as_parser(element)};
}

template <std::size_t Min, class Element>
constexpr auto at_least(Element element) {
  return Repetition<Min, kUnbounded, ParserOf<Element>>{as_parser(element)};
}

template <class Element>
constexpr auto not_(Element element) {
  return NotFollowedBy<ParserOf<Element>>{as_parser(element)};
}

// The body of a rule; see Engine::invoke.
template <Rule R, Kind K, class Body>
ZAVURO_PEG_INLINE bool rule(Engine& engine, Body body) {
  return engine.invoke<R, K>(as_parser(body));
}

// The body of a rule that matches only when the next byte is in `first`.
template <Rule R, Kind K, class Body>
ZAVURO_PEG_INLINE bool rule(Engine& engine, const ByteSet& first, Body body) {
  return engine.invoke_if_starts<R, K>(first, as_parser(body));
}

template <Rule R, Kind K, class Body>
ZAVURO_PEG_INLINE bool nested_rule(Engine& engine, const ByteSet& first, Body body) {
  return engine.invoke_nested<R, K>(first, as_parser(body));
}

}  // namespace zavuro::peg
