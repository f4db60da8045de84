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
class TTagRefTypes {
  public:
    constexpr TTagRefTypes() = default;
    constexpr TTagRefTypes(std::initializer_list<TTagRefType> members) {
        for (TTagRefType m : members) {
            bits_ |= static_cast<std::uint8_t>(1u << m);
        }
    }
    constexpr bool contains(TTagRefType m) const { return (bits_ & (1u << m)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TTagRefTypes&) const = default;

  private:
    std::uint8_t bits_ = 0;
};
