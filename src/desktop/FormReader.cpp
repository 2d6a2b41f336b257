/*
 * Builds widgets from form XML in one forward pass over a stream reader. Read walks the outer
 * elements, ReadWidget calls itself for nested widgets, and each property passes through ReadValue
 * as a QVariant that is then set on the widget by name. Each helper starts on an opening element
 * and, when it succeeds, leaves the reader at the matching end, which the loops of its callers
 * rely on. The first failure puts a message in m_failure; that stops the walk, and Read turns it
 * into a null result with a line number.
 */
#include "desktop/FormReader.h"

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <QXmlStreamReader>

#include <functional>
#include <map>

namespace {

// The table holds the complete set of classes a form may name, matched exactly. Another name gives
// null, which ReadWidget reports as a failure. The parent owns the new widget; without a parent
// the caller does.
QWidget* Create(const QString& type, QWidget* parent)
{
    static const std::map<QString, std::function<QWidget*(QWidget*)>> kClasses {
        { QStringLiteral("QWidget"), [](QWidget* p) { return new QWidget(p); } },
        { QStringLiteral("QDialog"), [](QWidget* p) { return new QDialog(p); } },
        { QStringLiteral("QFrame"), [](QWidget* p) { return new QFrame(p); } },
        { QStringLiteral("QLabel"), [](QWidget* p) { return new QLabel(p); } },
        { QStringLiteral("QPushButton"), [](QWidget* p) { return new QPushButton(p); } },
        { QStringLiteral("QCheckBox"), [](QWidget* p) { return new QCheckBox(p); } },
        { QStringLiteral("QRadioButton"), [](QWidget* p) { return new QRadioButton(p); } },
        { QStringLiteral("QLineEdit"), [](QWidget* p) { return new QLineEdit(p); } },
        { QStringLiteral("QGroupBox"), [](QWidget* p) { return new QGroupBox(p); } },
    };
    auto found = kClasses.find(type);
    return found == kClasses.end() ? nullptr : found->second(parent);
}

class Reader {
public:
    explicit Reader(QIODevice& device)
        : m_xml(&device)
    {
    }

    // Good for one call, since the stream is used up and m_failure is never cleared. On success
    // *why is left untouched; on failure it is written, so the pointer must not be null.
    std::unique_ptr<QWidget> Read(QString* why)
    {
        std::unique_ptr<QWidget> top;
        while (m_xml.readNextStartElement()) {
            // Not skipped but entered: the next step of the loop gives the first element inside
            // it.
            if (m_xml.name() == QLatin1String("ui"))
                continue;
            // Only the first outer widget is built; a second one is skipped. Tab stops that come
            // before it are skipped too, as there are no controls yet to look them up among.
            if (m_xml.name() == QLatin1String("widget") && !top)
                top.reset(ReadWidget(nullptr));
            else if (m_xml.name() == QLatin1String("tabstops") && top)
                ReadTabStops(*top);
            else
                m_xml.skipCurrentElement();
            if (!m_failure.isEmpty())
                break;
        }
        // Malformed XML merely ends the loops early, without a message of its own, so it has to be
        // asked for here. By then top may hold a half-built widget, which is destroyed on the null
        // return.
        if (m_failure.isEmpty() && m_xml.hasError())
            m_failure = m_xml.errorString();
        if (m_failure.isEmpty() && !top)
            m_failure = QStringLiteral("the form has no widget");
        if (!m_failure.isEmpty()) {
            *why = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_failure);
            return nullptr;
        }
        return top;
    }

private:
    // At a <widget> start; the widget with its properties and children, or null.
    QWidget* ReadWidget(QWidget* parent)
    {
        const QString type = m_xml.attributes().value(QLatin1String("class")).toString();
        QWidget* widget = Create(type, parent);
        if (!widget) {
            m_failure = QStringLiteral("no widget of class \"%1\" can be made").arg(type);
            return nullptr;
        }
        widget->setObjectName(m_xml.attributes().value(QLatin1String("name")).toString());
        // The failure is tested before the reader moves, so the line number Read reports is where
        // reading stopped.
        while (m_failure.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("property"))
                ReadProperty(*widget);
            else if (m_xml.name() == QLatin1String("widget"))
                ReadWidget(widget);
            else
                m_xml.skipCurrentElement();
        }
        // A nested widget that failed already belongs to its parent, so deleting the top one frees
        // the whole tree.
        if (!m_failure.isEmpty() && !parent)
            delete widget;
        return m_failure.isEmpty() ? widget : nullptr;
    }

    // At a <property> start: its one value element.
    void ReadProperty(QWidget& widget)
    {
        const QByteArray name = m_xml.attributes().value(QLatin1String("name")).toLatin1();
        QVariant value;
        // Runs to the end of the property even after the value is read; were there several values,
        // the last would count.
        while (m_xml.readNextStartElement())
            value = ReadValue(widget, name);
        // A name the widget's class does not declare becomes a dynamic property.
        if (value.isValid() && m_failure.isEmpty())
            widget.setProperty(name.constData(), value);
    }

    QVariant ReadValue(const QWidget& widget, const QByteArray& property)
    {
        const QStringView type = m_xml.name();
        // These two hold child elements, at which readElementText would raise an error, so they
        // must be told apart before it is called.
        if (type == QLatin1String("rect") || type == QLatin1String("font"))
            return ReadCompound(type == QLatin1String("rect"));
        const QString text = m_xml.readElementText();
        if (type == QLatin1String("string"))
            return text;
        if (type == QLatin1String("cstring"))
            return text.toUtf8();
        if (type == QLatin1String("bool"))
            return text == QLatin1String("true");
        if (type == QLatin1String("number"))
            return text.toInt();
        if (type == QLatin1String("enum") || type == QLatin1String("set"))
            return EnumValue(widget, property, text);
        m_failure = QStringLiteral("a property of type \"%1\" cannot be read").arg(type);
        return {};
    }

    // Turns key names into their number through the property's own enumerator, one key or several
    // joined by a bar: for a label's alignment, Qt::AlignLeft|Qt::AlignTop gives 0x01 | 0x20 =
    // 0x21. A property that is not declared, or is no enum, has no enumerator and fails, so a
    // dynamic property cannot take an enum value.
    QVariant EnumValue(const QWidget& widget, const QByteArray& property, const QString& keys)
    {
        const QMetaObject* meta = widget.metaObject();
        const int index = meta->indexOfProperty(property.constData());
        bool ok = false;
        const int value = index < 0 || !meta->property(index).isEnumType()
            ? 0
            : meta->property(index).enumerator().keysToValue(keys.toLatin1().constData(), &ok);
        if (!ok) {
            m_failure = QStringLiteral("\"%1\" is no value of the property %2")
                            .arg(keys, QString::fromLatin1(property));
            return {};
        }
        return value;
    }

    // A rectangle's or a font's parts, as numbers and names.
    QVariant ReadCompound(bool rectangle)
    {
        std::map<QString, QString> parts;
        while (m_xml.readNextStartElement()) {
            const QString part = m_xml.name().toString();
            parts[part] = m_xml.readElementText();
        }
        // A part the form leaves out reads as empty text and so as 0.
        auto number = [&](const char* part) { return parts[QLatin1String(part)].toInt(); };
        if (rectangle)
            return QRect(number("x"), number("y"), number("width"), number("height"));
        // Only the parts named in the form are set; the rest stay unset in the font, so the widget
        // can still take them from its parent.
        QFont font;
        if (parts.count(QStringLiteral("family")))
            font.setFamily(parts[QStringLiteral("family")]);
        if (parts.count(QStringLiteral("pointsize")))
            font.setPointSize(number("pointsize"));
        if (parts.count(QStringLiteral("bold")))
            font.setBold(parts[QStringLiteral("bold")] == QLatin1String("true"));
        if (parts.count(QStringLiteral("italic")))
            font.setItalic(parts[QStringLiteral("italic")] == QLatin1String("true"));
        return font;
    }

    void ReadTabStops(QWidget& top)
    {
        // Links each control to the one before it: a, b, c gives a to b, then b to c. A name that
        // is not found is passed over without breaking the chain, so a, x, c links a to c.
        QWidget* previous = nullptr;
        while (m_xml.readNextStartElement()) {
            auto* next = top.findChild<QWidget*>(m_xml.readElementText());
            if (previous && next)
                QWidget::setTabOrder(previous, next);
            if (next)
                previous = next;
        }
    }

    QXmlStreamReader m_xml;
    QString m_failure;
};

} // namespace

// The device must already be open for reading; nothing here opens it.
std::unique_ptr<QWidget> ReadForm(QIODevice& device, QString* why)
{
    return Reader(device).Read(why);
}
