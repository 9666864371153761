#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace larchway {

/// The reason a step failed, on its way into an Outcome: `return Fail(text);`. The wrapper
/// keeps an Outcome<std::string> from taking a reason for its value.
template <typename E> struct FailureOf
{
    E error;
};

template <typename E> FailureOf<std::decay_t<E>> Fail(E&& error)
{
    return {std::forward<E>(error)};
}

/// What every step that can fail returns: its value, or why it failed (by default the text for
/// the operator or the server's own words; a struct where the caller needs more, such as the
/// table a read was about). The caller decides what a failure means; exceptions are kept for
/// what stops the write phase (WritePhaseStop). A step that has nothing to give back returns
/// Outcome<> (Outcome<void>).
template <typename T = void, typename E = std::string> class [[nodiscard]] Outcome
{
public:
    // Implicit, so that a step returns its value or Fail(reason) as it is. Two overloads, not
    // one by value: `return local;` then moves the local instead of copying it.
    Outcome(const T& value) : state_(std::in_place_index<0>, value) {}
    Outcome(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename Reason>
    Outcome(FailureOf<Reason> failure) : state_(std::in_place_index<1>, std::move(failure.error))
    {
    }

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    const T& Value() const&
    {
        assert(Ok());
        return std::get<0>(state_);
    }
    T& Value() &
    {
        assert(Ok());
        return std::get<0>(state_);
    }
    T&& Value() &&
    {
        assert(Ok());
        return std::get<0>(std::move(state_));
    }
    const E& Error() const
    {
        assert(!Ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

template <typename E> class [[nodiscard]] Outcome<void, E>
{
public:
    /// Success.
    Outcome() = default;
    template <typename Reason> Outcome(FailureOf<Reason> failure) : error_(std::move(failure.error))
    {
    }

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }

    const E& Error() const
    {
        assert(!Ok());
        return *error_;
    }

private:
    std::optional<E> error_;
};

} // namespace larchway
