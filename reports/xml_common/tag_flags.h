#pragma once

#include <cstdint>
#include <initializer_list>

// How a writer's tag routine treats an empty value.
//   rtIsRequired: an empty value is an error (the first one of a document is reported), and the
//                 element is written, empty, all the same;
//   rtIsEmpty:    the element is written even when its value is empty, without an error;
//   neither:      an empty value leaves the element out.
enum TTagRefType : std::uint8_t { rtIsRequired, rtIsEmpty };

// A set of TTagRefType members: {} , {rtIsRequired}, {rtIsEmpty}, {rtIsRequired, rtIsEmpty}.
// A single member stands for the set of it, so that tables of cells can name one flag.
class TTagRefTypes {
  public:
    constexpr TTagRefTypes() = default;
    constexpr TTagRefTypes(TTagRefType member) : bits_(bit(member)) {}
    constexpr TTagRefTypes(std::initializer_list<TTagRefType> members) {
        for (TTagRefType m : members) {
            bits_ |= bit(m);
        }
    }
    constexpr bool contains(TTagRefType m) const { return (bits_ & bit(m)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    // An element is written even for an empty value.
    constexpr bool writesEmpty() const { return contains(rtIsRequired) || contains(rtIsEmpty); }
    constexpr bool operator==(const TTagRefTypes&) const = default;

  private:
    static constexpr std::uint8_t bit(TTagRefType m) { return static_cast<std::uint8_t>(1u << m); }
    std::uint8_t bits_ = 0;
};

// The empty set: an empty value leaves the element out.
inline constexpr TTagRefTypes rtNone{};
