#pragma once

// Sorts a list model's rows by a key worked out once per row, stable, and
// tells where each row went, so that the model can move its persistent
// indexes (the selection, the current row) along.

#include <Qt>

#include <algorithm>
#include <numeric>
#include <vector>

// rows and keys are parallel; returns the new row of each old row.
template <class Row, class Key>
std::vector<int> sortByKeys(std::vector<Row>& rows, const std::vector<Key>& keys, Qt::SortOrder order)
{
    std::vector<int> sorted(rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const Key& first = keys[static_cast<std::size_t>(a)];
        const Key& second = keys[static_cast<std::size_t>(b)];
        return order == Qt::AscendingOrder ? first < second : second < first;
    });
    std::vector<Row> out;
    out.reserve(rows.size());
    std::vector<int> newRowOf(rows.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        out.push_back(std::move(rows[static_cast<std::size_t>(sorted[i])]));
        newRowOf[static_cast<std::size_t>(sorted[i])] = static_cast<int>(i);
    }
    rows = std::move(out);
    return newRowOf;
}
