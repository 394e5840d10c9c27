/*
 * Builds the monitor window's style sheet as a run of text rules, and a single label's style sheet
 * from its look. Each rule for a child starts from the window's object name, so a window with
 * another name matches none of them. A label's own sheet is set on the label itself and so wins
 * over the window's rules.
 */
#include "ui/look/monitorstyle.h"

#include "core/display/palette.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString rule(const QString &selector, const QString &declarations)
{
    return selector + u" { "_s + declarations + u" }\n"_s;
}

// The ">" matches direct children only. `type` may carry a state or a part: child("QLabel") gives
// "QWidget#monitor > QLabel".
QString child(const char *type)
{
    return u"QWidget#"_s + QLatin1StringView(MONITOR_OBJECT_NAME) + u" > "_s + QLatin1StringView(type);
}

QString colour(const char *hex)
{
    return QLatin1StringView(hex);
}

} // namespace

QString monitor_style_sheet()
{
    using namespace palette;
    // Of rules that weigh the same, the later wins, so order counts among the button states: a
    // checked button under the pointer keeps the checked background because that rule follows the
    // hover rule.
    return rule(u"QWidget#"_s + QLatin1StringView(MONITOR_OBJECT_NAME),
                u"background-color: %1; color: %2;"_s.arg(colour(WINDOW_BG), colour(TEXT)))
        // Transparent: a desktop theme's own label background would show as bars.
        + rule(child("QLabel"), u"color: %1; background: transparent;"_s.arg(colour(TEXT)))
        + rule(child("QPushButton"), u"background: %1; color: %2; border: 1px solid %3; padding: 6px 12px;"_s.arg(
                                         colour(BUTTON_BG), colour(TEXT), colour(BORDER)))
        + rule(child("QPushButton:hover"), u"background: %1;"_s.arg(colour(BUTTON_HOVER)))
        + rule(child("QPushButton:focus"), u"border: 1px solid %1;"_s.arg(colour(MUTED)))
        // A checkable toggle pressed while its window shows.
        + rule(child("QPushButton:checked"), u"background: %1; border: 1px solid %2;"_s.arg(
                                                 colour(SELECTED_ROW), colour(ACCENT)))
        + rule(child("QCheckBox"), u"color: %1; background: transparent; spacing: 6px;"_s.arg(colour(TEXT)))
        + rule(child("QCheckBox::indicator"), u"width: 13px; height: 13px; background: %1; border: 1px solid %2;"_s.arg(
                                                  colour(TABLE_BG), colour(MUTED)))
        + rule(child("QCheckBox::indicator:checked"), u"background: %1; border: 1px solid %1;"_s.arg(colour(ACCENT)));
}

QString label_style_sheet(const TextLook &look)
{
    if (!look.colour)
        return {};
    return look.bold ? palette::bold_style(look.colour) : palette::colour_style(look.colour);
}

} // namespace vantrel
