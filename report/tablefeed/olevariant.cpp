/*
 * Carries values between the DAO layer's variant and OleVariant and puts names to type codes.
 * oleFromDao takes a value read from a database into the type word, number or CP1250 bytes of an
 * OleVariant; daoFromOle goes the other way for values handed to DAO. The type word decides which
 * of i, d and bytes holds the value, so both directions must agree on that choice. The functions
 * keep no state and report no error: a type daoFromOle does not list becomes an empty variant.
 */
#include "report/tablefeed/olevariant.h"

#include "platform/text/cp1250.h"

// The whole word is compared, so a code with a flag, such as VT_ARRAY | VT_UI1 (0x2011), gets
// null; strip the flags before asking for the base name. VT_DECIMAL has no case and gives null
// too.
const char* oleTypeName(unsigned short vt)
{
    switch (vt) {
        case VT_EMPTY: return "VT_EMPTY";
        case VT_NULL: return "VT_NULL";
        case VT_I2: return "VT_I2";
        case VT_I4: return "VT_I4";
        case VT_R4: return "VT_R4";
        case VT_R8: return "VT_R8";
        case VT_CY: return "VT_CY";
        case VT_DATE: return "VT_DATE";
        case VT_BSTR: return "VT_BSTR";
        case VT_DISPATCH: return "VT_DISPATCH";
        case VT_ERROR: return "VT_ERROR";
        case VT_BOOL: return "VT_BOOL";
        case VT_VARIANT: return "VT_VARIANT";
        case VT_UNKNOWN: return "VT_UNKNOWN";
        case VT_I1: return "VT_I1";
        case VT_UI1: return "VT_UI1";
        case VT_UI2: return "VT_UI2";
        case VT_UI4: return "VT_UI4";
        case VT_I8: return "VT_I8";
        case VT_UI8: return "VT_UI8";
        case VT_INT: return "VT_INT";
        case VT_UINT: return "VT_UINT";
        case VT_VOID: return "VT_VOID";
        case VT_HRESULT: return "VT_HRESULT";
        case VT_PTR: return "VT_PTR";
        case VT_SAFEARRAY: return "VT_SAFEARRAY";
        case VT_CARRAY: return "VT_CARRAY";
        case VT_USERDEFINED: return "VT_USERDEFINED";
        case VT_LPSTR: return "VT_LPSTR";
        case VT_LPWSTR: return "VT_LPWSTR";
        case VT_FILETIME: return "VT_FILETIME";
        case VT_BLOB: return "VT_BLOB";
        case VT_STREAM: return "VT_STREAM";
        case VT_STORAGE: return "VT_STORAGE";
        case VT_STREAMED_OBJECT: return "VT_STREAMED_OBJECT";
        case VT_STORED_OBJECT: return "VT_STORED_OBJECT";
        case VT_BLOB_OBJECT: return "VT_BLOB_OBJECT";
        case VT_CF: return "VT_CF";
        case VT_CLSID: return "VT_CLSID";
        default: return nullptr;
    }
}

OleVariant oleFromDao(const dao::Variant& v)
{
    OleVariant o;
    switch (v.type()) {
        case dao::Variant::Empty: break;
        case dao::Variant::Null: o.vt = VT_NULL; break;
        case dao::Variant::Integer:
        case dao::Variant::Long:
        case dao::Variant::Boolean:
        case dao::Variant::Byte:
            // The DAO codes equal the VT_* ones, so the type passes over by a cast; a change of
            // either numbering would break this.
            o.vt = static_cast<unsigned short>(v.type());
            o.i = v.toInt64();
            break;
        case dao::Variant::Single:
        case dao::Variant::Double:
            o.vt = static_cast<unsigned short>(v.type());
            o.d = v.toDouble();
            break;
        case dao::Variant::Currency:
            o.vt = VT_CY;
            // The amount stays an integer of ten-thousandths and avoids the rounding of a double:
            // 12.3456 travels as 123456.
            o.i = v.toCurrency();
            break;
        case dao::Variant::Date:
            o.vt = VT_DATE;
            o.d = v.toOleDate();
            break;
        case dao::Variant::Text: {
            o.vt = VT_BSTR;
            const QByteArray b = cp1250::fromUnicode(v.toString());
            o.bytes.assign(b.constData(), static_cast<std::size_t>(b.size()));
            break;
        }
        case dao::Variant::Binary: {
            o.vt = VT_ARRAY | VT_UI1;
            const QByteArray b = v.toBinary();
            // The length is passed along, so zero bytes inside the data do not end it.
            o.bytes.assign(b.constData(), static_cast<std::size_t>(b.size()));
            break;
        }
    }
    return o;
}

dao::Variant daoFromOle(const OleVariant& o)
{
    switch (o.vt) {
        case VT_NULL: return dao::Variant::null();
        // The casts cut down to the width of the type: an i of 70000 marked VT_I2 arrives as 4464.
        case VT_I2: return dao::Variant::fromInteger(static_cast<int16_t>(o.i));
        case VT_I4: return dao::Variant::fromLong(static_cast<int32_t>(o.i));
        // Whatever is not 0 counts as true, not just -1.
        case VT_BOOL: return dao::Variant::fromBool(o.i != 0);
        case VT_UI1: return dao::Variant::fromByte(static_cast<uint8_t>(o.i));
        case VT_R4: return dao::Variant::fromSingle(static_cast<float>(o.d));
        case VT_R8: return dao::Variant::fromDouble(o.d);
        case VT_CY: return dao::Variant::fromCurrency(o.i);
        case VT_DATE: return dao::Variant::fromDate(o.d);
        case VT_BSTR: return dao::Variant::fromText(cp1250::toUnicode(o.bytes.data(), o.bytes.size()));
        case VT_ARRAY | VT_UI1:
            return dao::Variant::fromBinary(QByteArray(o.bytes.data(), static_cast<qsizetype>(o.bytes.size())));
        default: return dao::Variant();
    }
}
