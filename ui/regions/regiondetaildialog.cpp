/*
 * Shows one region as a dialog: two headings, a form of labels and values, a column of link
 * buttons, a note and a Close button. The card is computed once in the constructor's initialiser
 * list, and the build methods then read m_card and not the record. A click on a viewer button goes
 * to the opener handed in by the caller. The widgets have the dialog or its group box as parent,
 * so Qt deletes them with it.
 */
#include "ui/regions/regiondetaildialog.h"

#include "core/display/palette.h"
#include "ui/desktop/appicon.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int DIALOG_WIDTH = 460;
constexpr int DIALOG_HEIGHT = 680;
constexpr int NOTE_MAX_HEIGHT = 90;

QString dialog_style_sheet()
{
    using namespace palette;
    // The names after "#" are object names given in this file, so a renamed label loses its look.
    // All values go into one arg() call, which fills each place of a repeated number such as %2.
    return uR"(QDialog { background-color: %1; color: %2; }
QLabel { color: %2; }
QLabel#title { color: %3; font-size: 18px; font-weight: bold; }
QLabel#key { color: %4; }
QLabel#val { color: %2; font-weight: bold; }
QPushButton { background: %5; color: %2; border: 1px solid %6; padding: 8px 12px; }
QPushButton:hover { background: %7; }
QTextBrowser { background: %8; color: %2; border: 1px solid %6; }
)"_s.arg(QLatin1StringView(WINDOW_BG), QLatin1StringView(TEXT), QLatin1StringView(ACCENT),
         QLatin1StringView(MUTED), QLatin1StringView(BUTTON_BG), QLatin1StringView(BORDER),
         QLatin1StringView(BUTTON_HOVER), QLatin1StringView(TABLE_BG));
}

// Feed values are shown as plain text: markup in them is never interpreted.
QLabel *plain_label(const QString &text, const QString &object_name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, as a new QLabel guesses from the text itself whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(object_name);
    return label;
}

} // namespace

RegionDetailDialog::RegionDetailDialog(const RegionRecord &region,
                                       const std::optional<QString> &observed_date, const Settings &settings,
                                       QWidget *parent, UrlOpener open_url)
    : QDialog(parent)
    , m_card(region_card(region, observed_date, settings))
    , m_open_url(std::move(open_url))
{
    setWindowTitle(u"Active Region %1"_s.arg(m_card.region_number));
    // The smallest size is also the opening size, so the dialog can be made larger but not
    // smaller.
    setMinimumSize(DIALOG_WIDTH, DIALOG_HEIGHT);
    resize(DIALOG_WIDTH, DIALOG_HEIGHT);
    setWindowIcon(application_icon());
    setStyleSheet(dialog_style_sheet());

    title_label = plain_label(u"NOAA AR %1"_s.arg(m_card.region_number), u"title"_s, this);
    title_label->setAlignment(Qt::AlignCenter);
    observed_label = plain_label(u"Observed: %1"_s.arg(m_card.observed_text), u"observed"_s, this);
    observed_label->setAlignment(Qt::AlignCenter);

    close_btn = new QPushButton(u"Close"_s, this);
    close_btn->setObjectName(u"close_btn"_s);
    // Enter presses this button; build_viewers() switches auto-default off on its own buttons so
    // that they do not take the key over.
    close_btn->setDefault(true);
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    auto *close_row = new QHBoxLayout;
    close_row->addStretch();
    close_row->addWidget(close_btn);
    close_row->addStretch();

    // Widgets appear in the order they are added below. The form and the button row are made
    // without a parent and get their owner through addLayout().
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_label);
    layout->addWidget(observed_label);
    layout->addLayout(build_form());
    layout->addWidget(build_viewers());
    layout->addWidget(build_note());
    layout->addLayout(close_row);
}

RegionDetailDialog::~RegionDetailDialog() = default;

QLayout *RegionDetailDialog::build_form()
{
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const RegionCardRow &row : m_card.rows) {
        QLabel *value = plain_label(row.value, u"val"_s, this);
        // Lets the user mark a value with the mouse and copy it; QLabel text is not selectable by
        // default.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Rows without a tip pass an empty string, for which Qt shows no tooltip.
        value->setToolTip(row.tip);
        form->addRow(plain_label(row.label, u"key"_s, this), value);
    }
    return form;
}

QWidget *RegionDetailDialog::build_viewers()
{
    auto *group = new QGroupBox(u"External viewers"_s, this);
    auto *column = new QVBoxLayout(group);
    for (const ViewerLink &link : m_card.viewers) {
        auto *button = new QPushButton(link.text, group);
        button->setObjectName(u"viewer_btn"_s);
        // Enter closes the card rather than opening the first viewer.
        button->setAutoDefault(false);
        // The click comes long after the loop has ended, so the handler keeps its own copy of the
        // address.
        const QUrl url = link.url;
        // With the dialog as context object, Qt drops the connection when the dialog goes. If no
        // opener was given, the click does nothing.
        connect(button, &QPushButton::clicked, this, [this, url] {
            if (m_open_url)
                m_open_url(url);
        });
        column->addWidget(button);
        viewer_buttons.append(button);
    }
    return group;
}

QTextBrowser *RegionDetailDialog::build_note()
{
    note = new QTextBrowser(this);
    note->setObjectName(u"note"_s);
    note->setOpenExternalLinks(true);
    note->setMaximumHeight(NOTE_MAX_HEIGHT);
    // This text is read as HTML, unlike the labels. Only fixed words and a palette colour go in; a
    // feed value put here would have its markup interpreted.
    note->setHtml(
        u"<p style=\"color:%1; font-size:12px;\">Magnetograms and multi-day region history are hosted by "
        u"SolarMonitor / SDO / SWPC. Use the buttons above to open the live viewers for this active "
        u"region.</p>"_s.arg(QLatin1StringView(palette::MUTED)));
    return note;
}

} // namespace vantrel
