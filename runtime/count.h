// The number of elements of an array, for a table whose length a record
// keeps beside it: counted by the compiler, so the two cannot differ.
#pragma once
#include <stddef.h>

template <class T, size_t N>
constexpr int count_of(const T (&)[N]) {
    return (int)N;
}
