#pragma once

// What a column's last few short texts read as: a sheet's columns repeat
// their texts from row to row (a volume of three sizes, a correction of 1,
// "5 %"), and reading a text again gives what it gave before, whatever came
// between. A text of one to eight bytes is held as one word (with its
// length, which makes the word stand for those bytes alone); a longer one
// is read every time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace radon {

template <typename Reading>
class RecentReadings {
public:
    static constexpr std::size_t Slots = 4;

    // What `text` read as when it was last held, or nullptr.
    const Reading* Find(std::string_view text) const {
        const Key key = KeyOf(text);
        if (key.size == 0) return nullptr;
        for (const Slot& slot : slots_) {
            if (slot.key.word == key.word && slot.key.size == key.size) return &slot.reading;
        }
        return nullptr;
    }
    // Holds what `text` read as, in place of the text held longest.
    void Hold(std::string_view text, const Reading& reading) {
        const Key key = KeyOf(text);
        if (key.size == 0) return;
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % Slots;
        slot.key = key;
        slot.reading = reading;
    }

private:
    struct Key {
        std::uint64_t word = 0;
        std::size_t size = 0;  // 0: no text held
    };
    struct Slot {
        Key key;
        Reading reading{};
    };

    // Four to eight bytes: the first four and the last four, overlapping;
    // one to three: the first, the middle and the last, which are all of
    // them. Nothing (size 0) for an empty text or a longer one.
    static Key KeyOf(std::string_view text) {
        const std::size_t size = text.size();
        constexpr std::size_t MaxBytes = sizeof(std::uint64_t);
        if (size == 0 || size > MaxBytes) return {};
        const char* const bytes = text.data();
        if (size >= sizeof(std::uint32_t)) {
            std::uint32_t first = 0, last = 0;
            std::memcpy(&first, bytes, sizeof first);
            std::memcpy(&last, bytes + size - sizeof last, sizeof last);
            return {first | (std::uint64_t{last} << 32), size};
        }
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto middle = static_cast<unsigned char>(bytes[size / 2]);
        const auto last = static_cast<unsigned char>(bytes[size - 1]);
        return {first | (std::uint64_t{middle} << 8) | (std::uint64_t{last} << 16), size};
    }

    std::array<Slot, Slots> slots_{};
    std::size_t next_ = 0;
};

}  // namespace radon
