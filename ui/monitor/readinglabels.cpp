/*
 * Creates the column of labels and keeps them in step with two independent inputs, the last poll's
 * outcome and the reading's age. show_outcome stores the time text and the class and radio looks
 * in members, show_age stores the age text, and both end in apply_age, which combines them. That
 * is why a reading can be dimmed and brought back without another poll. The rise, phase and status
 * lines are styled directly from the outcome and don't change with age.
 */
#include "ui/monitor/readinglabels.h"

#include "core/display/monitortext.h"
#include "core/display/palette.h"
#include "core/radio/radioblackout.h"
#include "core/spaceweather/scalesnow.h"
#include "ui/look/monitorstyle.h"

#include <QBoxLayout>
#include <QLabel>

#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

void apply_look(QLabel *label, const LabelLook &look)
{
    label->setText(look.text);
    // Set even when the look has no colour: the empty sheet then clears the one from the look
    // before.
    label->setStyleSheet(label_style_sheet(look.look));
}

} // namespace

ReadingLabels::ReadingLabels(QWidget *window, QBoxLayout *column, const QString &autoupdate_text)
{
    const auto state_label = [window, column](const QString &text) {
        auto *label = new QLabel(text, window);
        // Feed text (the satellite above all) is shown as sent, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(label);
        return label;
    };
    m_sat_label = state_label(u"Satellite: \u2026"_s);
    m_time_label = state_label(u"Time: \u2026"_s);
    // apply_age rewrites the time line from this member, so it needs the placeholder too, or an
    // age shown before the first reading would blank the line.
    m_time_text = m_time_label->text();
    m_flux_label = state_label(u"Flux: \u2026"_s);
    m_class_label = state_label(u"Class: \u2026"_s);
    m_radio_label = state_label(u"Radio: \u2026"_s);
    m_radio_label->setToolTip(radio_scale_tooltip());
    // The one rich-text line: its levels are coloured, SWPC's texts never reach it.
    m_scales_label = state_label({});
    // Replaces the plain text format that state_label has just set.
    m_scales_label->setTextFormat(Qt::RichText);
    m_scales_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_scales_label->setStyleSheet(palette::bold_style(palette::TEXT));
    show_scales(ScalesNow());
    m_rise_label = state_label(u"Rise Rate: -"_s);
    m_phase_label = state_label(u"Phase: QUIET"_s);
    m_status_label = state_label(QString::fromUtf16(FIRST_READING_STATUS_TEXT));
    // A long status (a history jump's) wraps rather than being cut.
    m_status_label->setWordWrap(true);
    // Made without state_label, so this label keeps Qt's default text format and alignment.
    m_autoupdate_label = new QLabel(autoupdate_text, window);
    column->addWidget(m_autoupdate_label);
    // Named as the monitor window calls them; its tests find each by name.
    const std::pair<QLabel *, const char *> names[] = {
        {m_sat_label, "sat_label"},       {m_time_label, "time_label"},
        {m_flux_label, "flux_label"},     {m_class_label, "class_label"},
        {m_radio_label, "radio_label"},   {m_scales_label, "scales_label"},
        {m_rise_label, "rise_label"},     {m_phase_label, "phase_label"},
        {m_status_label, "status_label"}, {m_autoupdate_label, "autoupdate_label"}};
    for (const auto &[label, name] : names)
        label->setObjectName(QLatin1StringView(name));
}

void ReadingLabels::show_outcome(const PollOutcome &outcome)
{
    // Without a reading the earlier texts stay up, and the age text is what marks them as old.
    if (outcome.reading) {
        m_sat_label->setText(outcome.reading->satellite);
        // Only stored here; apply_age puts it on the label together with the age.
        m_time_text = outcome.reading->time;
        m_flux_label->setText(outcome.reading->flux);
        m_class_label->setText(outcome.reading->flare_class);
    }
    m_sat_label->setToolTip(outcome.satellite_tip);
    // A radio result replaces text and look. An outage without one keeps the text and changes only
    // the look; with neither, both stay.
    if (outcome.radio) {
        m_radio_label->setText(outcome.radio->text);
        m_radio_look = outcome.radio->look;
    } else if (outcome.outage) {
        m_radio_look = OUTAGE_CLASS_LOOK;
    }
    apply_look(m_rise_label, outcome.rise);
    // An outcome without a phase leaves the phase line's text and look as they were.
    if (outcome.phase)
        apply_look(m_phase_label, *outcome.phase);
    apply_look(m_status_label, outcome.status);
    m_class_look = outcome.class_look;
    // Has to come after the members above are set, since it draws the time, class and radio lines
    // from them.
    apply_age();
}

void ReadingLabels::show_scales(const ScalesNow &scales)
{
    m_scales_label->setText(scales.line_rich_text());
    m_scales_label->setToolTip(scales.outlook_tooltip());
}

void ReadingLabels::show_age(const QString &age_text)
{
    // Checked every few seconds: an unchanged age restyles nothing.
    if (age_text == m_age_text)
        return;
    m_age_text = age_text;
    apply_age();
}

void ReadingLabels::apply_age()
{
    const bool old = !m_age_text.isEmpty();
    // The age is joined on only for display: "(7 min old)" follows the time text after one space,
    // while m_time_text stays bare, so successive ages don't pile up.
    m_time_label->setText(old ? m_time_text + u' ' + m_age_text : m_time_text);
    const QString plain = label_style_sheet(old ? STALE_READING_LOOK : TextLook{});
    for (QLabel *label : {m_sat_label, m_time_label, m_flux_label})
        label->setStyleSheet(plain);
    // While old, the outage look covers the stored one without overwriting it, so an empty age
    // brings the stored look back.
    m_class_label->setStyleSheet(label_style_sheet(old ? OUTAGE_CLASS_LOOK : m_class_look));
    m_radio_label->setStyleSheet(label_style_sheet(old ? OUTAGE_CLASS_LOOK : m_radio_look));
}

} // namespace vantrel
