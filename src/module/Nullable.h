#pragma once
#include <optional>

// A database-backed value that may be absent: null means "not informed".
template <class T> using Nullable = std::optional<T>;
