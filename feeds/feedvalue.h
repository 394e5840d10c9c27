#pragma once

#include <QString>
#include <QtGlobal>

// One JSON value of a feed record, kept with the text the windows show for it.

namespace vantrel {

class FeedValue final
{
public:
    enum class Kind { Absent, Bool, Number, Text, Array, Object };

    // Absent: a missing key and a JSON null read alike.
    FeedValue() = default;
    static FeedValue from_bool(bool value);
    // Numbers written without fraction or exponent.
    static FeedValue from_integer(qint64 value);
    static FeedValue from_unsigned(quint64 value);
    // Numbers written with a fraction or an exponent.
    static FeedValue from_real(double value);
    static FeedValue from_text(QString text);
    // An array or object, kept as compact JSON text.
    static FeedValue from_container(Kind kind, QString json, bool empty);

    Kind kind() const { return m_kind; }
    bool is_absent() const { return m_kind == Kind::Absent; }
    bool is_number() const { return m_kind == Kind::Number; }
    // Absent, false, zero, an empty text, an empty array or an empty object.
    bool is_empty() const { return m_empty; }
    // The numeric value; 0 for anything that is not a number.
    double number() const { return m_number; }
    // Texts unchanged, integers as written ("12"), other numbers in their
    // shortest round-trip form with a digit after the point ("12.5", "5.0");
    // an empty string when absent.
    const QString &display_text() const { return m_text; }

    bool operator==(const FeedValue &other) const = default;

private:
    static FeedValue number(double value, QString text);

    Kind m_kind = Kind::Absent;
    bool m_empty = true;
    double m_number = 0.0;
    QString m_text;
};

// Shortest text that reads back to the same double, always with a digit
// after the point: 5.0, 12.5, 1.0e+22.
QString real_display_text(double value);

} // namespace vantrel
