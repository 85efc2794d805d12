// Extended arithmetic as expression nodes: the Extended of the builds whose double arithmetic
// rounds every result to double (FLT_EVAL_METHOD 0), where a checked double path gives the
// bits of lobtab's rows in less time than the software format, and than the x87 of x86-64,
// whose values reach the SSE registers only through memory.
//
// The representation: Extended(x) keeps x as it is, its type in the node's (Extended<float>,
// Extended<double>, Extended<std::int32_t>, Extended<std::int64_t>), and each operator makes a
// Node that holds its two operands by value and has their types in its own:
// Extended(t) + dt is a Node<Op::add, Extended<float>, Extended<double>>. A node refers to
// nothing outside itself, so one kept in a variable (auto) stays valid.
//
// The shape rule: to_double() computes every operation exactly in the format (Exact: the
// hardware's where long double has it, else the software's), one rounding to 64 bits each;
// to_float() does the same, except for three shapes, told by their types when the program is
// built, which take the checked double paths of float_of.hpp:
//     float + double                            Extended(t) + dt
//     float * float                             Extended(V0x) * t
//     float * float + float * double * float    Extended(V0y) * t + Extended(t) * g * t
// the last only where the three floats t are the same bits (a different t is another
// expression) and the double is 0 or of a magnitude from 2^-600 to 2^600; and each only where
// the double path can tell the float: otherwise the format decides. Anything else,
// such as float * int32 (a product of up to 55 bits, which double cannot hold) or double *
// int32 (the speed's components), takes the exact path.
#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>

#include "float_of.hpp"
#include "hard_extended.hpp"
#include "soft_extended.hpp"

#ifdef KIT_QUICK_FLOAT_OF
namespace kit::expression {

// The types an Extended is made of, kept as they are.
template <class T>
concept Number = std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::int32_t> ||
    std::same_as<T, std::int64_t>;

// What a node computes from its two operands.
enum class Op {
    add,
    multiply,
    divide,
};

template <Number T>
struct Extended {
    Extended(T v) : value(v) {}
    float to_float() const;
    double to_double() const;

    T value;
};

template <Op op, class L, class R>
struct Node {
    float to_float() const;
    double to_double() const;

    L left;
    R right;
};

template <class E>
inline constexpr bool is_term = false;
template <Number T>
inline constexpr bool is_term<Extended<T>> = true;
template <Op op, class L, class R>
inline constexpr bool is_term<Node<op, L, R>> = true;

// An operand of an operator: a term, or a number, which becomes Extended(number).
template <class A>
concept Operand = is_term<A> || Number<A>;
template <Operand A>
auto term(A a)
{
    if constexpr (is_term<A>)
        return a;
    else
        return Extended<A>(a);
}
template <Operand A, Operand B>
requires(is_term<A> || is_term<B>) auto operator+(A a, B b)
{
    return Node<Op::add, decltype(term(a)), decltype(term(b))>{term(a), term(b)};
}
template <Operand A, Operand B>
requires(is_term<A> || is_term<B>) auto operator*(A a, B b)
{
    return Node<Op::multiply, decltype(term(a)), decltype(term(b))>{term(a), term(b)};
}
template <Operand A, Operand B>
requires(is_term<A> || is_term<B>) auto operator/(A a, B b)
{
    return Node<Op::divide, decltype(term(a)), decltype(term(b))>{term(a), term(b)};
}

// The exact path, in the format.
#ifdef KIT_HARDWARE_EXTENDED
using Exact = HardExtended;
#else
using Exact = SoftExtended;
#endif
template <Number T>
Exact exact(const Extended<T>& e)
{
    return Exact(e.value);
}
template <Op op, class L, class R>
Exact exact(const Node<op, L, R>& n)
{
    const Exact a = exact(n.left), b = exact(n.right);
    if constexpr (op == Op::add)
        return a + b;
    else if constexpr (op == Op::multiply)
        return a * b;
    else
        return a / b;
}

// The three shapes of the rule above.
using Sum = Node<Op::add, Extended<float>, Extended<double>>;
using Product = Node<Op::multiply, Extended<float>, Extended<float>>;
using Quadratic =
    Node<Op::add, Product, Node<Op::multiply, Node<Op::multiply, Extended<float>, Extended<double>>, Extended<float>>>;

template <class E>
float float_of(const E& e)
{
    return exact(e).to_float();
}
// The same, where a shape's double path could not tell: a call of its own, so that the rare
// exact path keeps the loop around a row's quick path out of memory (the x87 takes its
// operands from there).
template <class E>
[[gnu::noinline]] float rare_float_of(E e)
{
    return exact(e).to_float();
}
inline float float_of(const Sum& e)
{
    if (const auto f = quick::float_of_sum(e.left.value, e.right.value)) [[likely]]
        return *f;
    return rare_float_of(e);
}
inline float float_of(const Product& e) { return quick::float_of_product(e.left.value, e.right.value); }
inline float float_of(const Quadratic& e)
{
    const float t = e.left.right.value;  // the first t of b t + t c t
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    if (bits(t) == bits(e.right.left.left.value) && bits(t) == bits(e.right.right.value)) {
        if (const auto f = quick::float_of_quadratic(e.left.left.value, t, e.right.left.right.value)) [[likely]]
            return *f;
    }
    return rare_float_of(e);
}

template <Number T>
float Extended<T>::to_float() const
{
    return float_of(*this);
}
template <Number T>
double Extended<T>::to_double() const
{
    return exact(*this).to_double();
}
template <Op op, class L, class R>
float Node<op, L, R>::to_float() const
{
    return float_of(*this);
}
template <Op op, class L, class R>
double Node<op, L, R>::to_double() const
{
    return exact(*this).to_double();
}

}  // namespace kit::expression
#endif
