// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// The one exception of the XML-RPC layer: a message and nothing else.
class XmlRpcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A tagged XML-RPC value. The type code equals the variant index; copying copies deeply.
class RpcValue {
public:
    enum Type {
        TypeInvalid = 0,
        TypeBoolean,
        TypeInt,
        TypeDouble,
        TypeString,
        TypeDateTime,
        TypeBase64,
        TypeArray,
        TypeStruct,
        TypeNil
    };

    struct NilTag {
        bool operator==(const NilTag&) const { return true; }
    };
    using Bytes = std::vector<unsigned char>;
    using Array = std::vector<RpcValue>;
    using Struct = std::map<std::string, RpcValue>;  // ordered by byte comparison of the names

    RpcValue() = default;
    RpcValue(bool value) : m_value(value) {}
    RpcValue(int value) : m_value(value) {}
    RpcValue(double value) : m_value(value) {}
    RpcValue(const char* value) : m_value(std::string(value)) {}
    RpcValue(std::string value) : m_value(std::move(value)) {}
    RpcValue(const std::tm& value) : m_value(value) {}
    RpcValue(Bytes value) : m_value(std::move(value)) {}
    static RpcValue Nil();

    int GetType() const { return static_cast<int>(m_value.index()); }
    bool Valid() const { return GetType() != TypeInvalid; }
    void Clear() { m_value = std::monostate{}; }

    // Invalid and nil become an empty value of `type`; a value of that type is left alone; else "type error".
    RpcValue& AsType(int type);

    RpcValue& operator[](int index);                // grows an array (or makes one of an invalid value)
    const RpcValue& operator[](int index) const;    // range-checked
    RpcValue& operator[](const std::string& name);  // creates a missing member
    // The member, or nullptr when this is not a struct or has no such member.
    const RpcValue* Find(const std::string& name) const;

    int Size() const;
    int ToInt();

    // Typed reads; each throws "type error" for a value of another type.
    bool AsBool() const { return Get<bool>(); }
    int AsInt() const { return Get<int>(); }
    double AsDouble() const { return Get<double>(); }
    const std::string& AsString() const { return Get<std::string>(); }
    const std::tm& AsDateTime() const { return Get<std::tm>(); }
    const Bytes& AsBytes() const { return Get<Bytes>(); }
    const Array& AsArray() const { return Get<Array>(); }
    const Struct& AsStruct() const { return Get<Struct>(); }
    Array& AsArray() { return GetMutable<Array>(); }
    Struct& AsStruct() { return GetMutable<Struct>(); }

    bool operator==(const RpcValue& other) const;
    bool operator!=(const RpcValue& other) const { return !(*this == other); }

private:
    template <typename T>
    const T& Get() const
    {
        if (const T* p = std::get_if<T>(&m_value)) return *p;
        throw XmlRpcException("type error");
    }
    template <typename T>
    T& GetMutable()
    {
        if (T* p = std::get_if<T>(&m_value)) return *p;
        throw XmlRpcException("type error");
    }

    std::variant<std::monostate, bool, int, double, std::string, std::tm, Bytes, Array, Struct, NilTag> m_value;
};
