// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rpc_value.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// The default constructor leaves the value invalid (monostate) and no constructor takes a NilTag,
// so the nil alternative is set here.
RpcValue RpcValue::Nil()
{
    RpcValue v;
    v.m_value = NilTag{};
    return v;
}

// Turns a fresh value into an empty container before it is filled, as the parser does. An invalid
// value given TypeArray becomes an empty array, an array keeps its elements, and an int given
// TypeString throws.
RpcValue& RpcValue::AsType(int type)
{
    if (GetType() == type) return *this;
    if (GetType() != TypeInvalid && GetType() != TypeNil) throw XmlRpcException("type error");
    switch (type) {
        case TypeInvalid:
            m_value = std::monostate{};
            break;
        case TypeBoolean:
            m_value = false;
            break;
        case TypeInt:
            m_value = 0;
            break;
        case TypeDouble:
            m_value = 0.0;
            break;
        case TypeString:
            m_value = std::string();
            break;
        case TypeDateTime:
            m_value = std::tm{};
            break;
        case TypeBase64:
            m_value = Bytes();
            break;
        case TypeArray:
            m_value = Array();
            break;
        case TypeStruct:
            m_value = Struct();
            break;
        case TypeNil:
            m_value = NilTag{};
            break;
        default:
            throw XmlRpcException("type error");
    }
    return *this;
}

RpcValue& RpcValue::operator[](int index)
{
    // An invalid value becomes an empty array before the checks, so a negative index on it throws
    // but leaves the empty array behind. A nil value is not converted and throws.
    if (GetType() == TypeInvalid) m_value = Array();
    Array* array = std::get_if<Array>(&m_value);
    if (!array || index < 0) throw XmlRpcException("type error: expected an array");
    // Growth fills with invalid values: v[2] on an empty array gives three elements and returns
    // the third. The array never shrinks here.
    if (array->size() < static_cast<std::size_t>(index) + 1) array->resize(static_cast<std::size_t>(index) + 1);
    return (*array)[static_cast<std::size_t>(index)];
}

const RpcValue& RpcValue::operator[](int index) const
{
    const Array* array = std::get_if<Array>(&m_value);
    if (!array) throw XmlRpcException("type error: expected an array");
    if (index < 0 || static_cast<std::size_t>(index) >= array->size())
        throw XmlRpcException("range error: array index too large");
    return (*array)[static_cast<std::size_t>(index)];
}

RpcValue& RpcValue::operator[](const std::string& name)
{
    // Only an invalid value becomes a struct; nil throws. std::map inserts a missing name as an
    // invalid member, so reading an absent name this way adds it.
    if (GetType() == TypeInvalid) m_value = Struct();
    Struct* members = std::get_if<Struct>(&m_value);
    if (!members) throw XmlRpcException("type error: expected a struct");
    return (*members)[name];
}

const RpcValue* RpcValue::Find(const std::string& name) const
{
    const Struct* members = std::get_if<Struct>(&m_value);
    if (!members) return nullptr;
    const auto it = members->find(name);
    return it == members->end() ? nullptr : &it->second;
}

int RpcValue::Size() const
{
    switch (GetType()) {
        case TypeString:
            return static_cast<int>(std::get<std::string>(m_value).size());
        case TypeBase64:
            return static_cast<int>(std::get<Bytes>(m_value).size());
        case TypeArray:
            return static_cast<int>(std::get<Array>(m_value).size());
        case TypeStruct:
            return static_cast<int>(std::get<Struct>(m_value).size());
        default:
            throw XmlRpcException("type error");
    }
}

int RpcValue::ToInt()
{
    // A string starting with a digit is read by strtoll up to its first non-digit: "42abc" gives
    // 42, and "99999999999" clamps to INT32_MAX.
    if (const std::string* s = std::get_if<std::string>(&m_value)) {
        if (s->empty() || !std::isdigit(static_cast<unsigned char>((*s)[0])))
            return std::get<int>(AsType(TypeInt).m_value);
        const long long n = std::strtoll(s->c_str(), nullptr, 10);
        return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
    }
    if (const double* d = std::get_if<double>(&m_value)) {
        // The negated test also catches NaN, so NaN and magnitudes of 2^31 or more give 0. Other
        // doubles truncate toward zero, so -2.7 gives -2.
        if (!(std::fabs(*d) < 2147483648.0)) return 0;
        return static_cast<int>(std::trunc(*d));
    }
    // An int is returned as is, while an invalid or nil value is turned into int 0 in place, which
    // is why ToInt is not const.
    return std::get<int>(AsType(TypeInt).m_value);
}

static bool SameTime(const std::tm& a, const std::tm& b)
{
    // Only the six fields the codec writes take part; weekday, day of year and the DST flag are
    // ignored.
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

bool RpcValue::operator==(const RpcValue& other) const
{
    if (GetType() != other.GetType()) return false;
    switch (GetType()) {
        case TypeDouble:
            // The tolerance is one machine epsilon in absolute terms, so 1e-20 equals 0. Two
            // doubles of magnitude 1 or more must be identical to match.
            return std::fabs(AsDouble() - other.AsDouble()) < 2.220446049250313e-16;
        case TypeDateTime:
            return SameTime(AsDateTime(), other.AsDateTime());
        case TypeStruct: {
            // Values are compared pairwise in name order; the names themselves are not compared.
            const Struct& a = AsStruct();
            const Struct& b = other.AsStruct();
            if (a.size() != b.size()) return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
                if (i->second != j->second) return false;
            }
            return true;
        }
        case TypeBoolean:
            return AsBool() == other.AsBool();
        case TypeInt:
            return AsInt() == other.AsInt();
        case TypeString:
            return AsString() == other.AsString();
        case TypeBase64:
            return AsBytes() == other.AsBytes();
        case TypeArray:
            // Vector comparison calls this operator on each element pair, so nested arrays compare
            // by the same rules.
            return AsArray() == other.AsArray();
        default:
            return true;  // two invalid or two nil values
    }
}
