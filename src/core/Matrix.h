#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zendral::core {

// A vector of reals (solution vectors, kernels).
using TArray = std::vector<double>;

// A two-dimensional array of reals indexed [row][column], stored row by row in one block.
class TMatrix {
public:
    TMatrix() = default;
    TMatrix(int rows, int cols, double value = 0.0)
        : rows_(std::max(rows, 0))
        , cols_(std::max(cols, 0))
        , data_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), value) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return data_.empty(); }

    double* operator[](int row) { return data_.data() + static_cast<size_t>(row) * cols_; }
    const double* operator[](int row) const { return data_.data() + static_cast<size_t>(row) * cols_; }
    double* data() { return data_.data(); }
    const double* data() const { return data_.data(); }

    // Sets the size to rows x cols, keeping the value of every cell that existed and filling new cells
    // with 0.
    void resizeKeep(int rows, int cols) {
        if (rows == rows_ && cols == cols_) return;
        TMatrix resized(rows, cols);
        const int r = std::min(rows, rows_);
        const int c = std::min(cols, cols_);
        for (int i = 0; i < r; ++i)
            std::copy((*this)[i], (*this)[i] + c, resized[i]);
        *this = std::move(resized);
    }

    // Keeps the first cols columns of every row (cols at most cols()), in place.
    void keepLeadingColumns(int cols) {
        cols = std::clamp(cols, 0, cols_);
        for (int i = 1; i < rows_; ++i)
            std::copy((*this)[i], (*this)[i] + cols, data_.data() + static_cast<size_t>(i) * cols);
        cols_ = cols;
        data_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(cols_));
    }

    friend bool operator==(const TMatrix&, const TMatrix&) = default;

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<double> data_;
};

} // namespace zendral::core
