#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The orders the results table sorts its rows in, worked out on a worker
// thread over a million rows without a comparison of texts in the reader's
// language per step: each row's key is made once, and the keys compare as
// plain numbers. Both return the rows' indexes in their new order, ties (and
// the rows without a value or text) in the order they had in the sheet, or
// nothing once `cancelled` is set (looked at between steps, so that a sort
// the user has replaced stops soon). Throw std::bad_alloc when memory runs
// out, nothing else.

// `count` rows by `textOf(row)` as a person reads the texts: runs of digits
// as numbers (leading zeros aside, a longer number after a shorter one, then
// digit by digit), numbers before words, the words between them as the
// reader's language orders them (QCollator for the default locale), case
// aside; a text that is the start of another before it. Empty texts last,
// whichever way.
//   ascending:  "S1", "S2", "s3", "S10", "S10a", "", ""
//   descending: "S10a", "S10", "s3", "S2", "S1", "", ""
// `textOf` is called once per row, on the calling thread.
std::optional<std::vector<std::uint32_t>> TextOrder(
    std::size_t count, const std::function<QString(std::size_t row)>& textOf, bool ascending,
    const std::atomic<bool>& cancelled);

// The rows by their values, smaller first when `ascending`; the rows without
// one (no value, or not a number) last, whichever way.
//   {3, none, 1, 3} ascending: 2, 0, 3, 1   descending: 0, 3, 2, 1
std::optional<std::vector<std::uint32_t>> ValueOrder(
    const std::vector<std::optional<double>>& values, bool ascending,
    const std::atomic<bool>& cancelled);
