// The monitor's two rows of buttons: the width computed from their texts
// shows every text whole, in the monitor's style, for English and
// German-length texts and a bigger font; a pixel less clips one.

#include "ui/buttonrows.h"
#include "ui/monitorstyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;

class TestButtonRows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_text_clips_data();
    void no_text_clips();
    void hidden_buttons_take_no_room();
};

void TestButtonRows::no_text_clips_data()
{
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("bottom");
    // A size of 0 keeps the window's default font; the test sets a font only for sizes above 0.
    QTest::addColumn<int>("point_size");

    const QStringList en_top{u"&Open Flare Log"_s, u"Show Flux &Graph"_s, u"Show &Regions"_s,
                             u"Show &History"_s};
    const QStringList en_bottom{u"&Settings"_s, u"&About"_s};
    const QStringList de_top{u"Flare-Protokoll &öffnen"_s, u"Flussdiagramm &anzeigen"_s,
                             u"Aktive &Regionen anzeigen"_s, u"&Verlauf anzeigen"_s};
    const QStringList de_bottom{u"&Einstellungen"_s, u"Ü&ber Vantrel"_s};
    QTest::newRow("en") << en_top << en_bottom << 0;
    QTest::newRow("German lengths") << de_top << de_bottom << 0;
    QTest::newRow("en, 16 pt") << en_top << en_bottom << 16;
    QTest::newRow("German lengths, 16 pt") << de_top << de_bottom << 16;
}

void TestButtonRows::no_text_clips()
{
    QFETCH(QStringList, top);
    QFETCH(QStringList, bottom);
    QFETCH(int, point_size);

    QWidget window;
    window.setStyleSheet(monitor_style_sheet());
    if (point_size > 0) {
        QFont font = window.font();
        font.setPointSize(point_size);
        window.setFont(font);
    }
    auto *layout = new QVBoxLayout(&window);
    QList<QList<QWidget *>> rows;
    for (const QStringList &texts : {top, bottom}) {
        auto *row = new QHBoxLayout;
        QList<QWidget *> buttons;
        if (&texts == &bottom) {
            auto *on_top = new QCheckBox(u"Immer im &Vordergrund"_s, &window);
            row->addWidget(on_top);
            buttons << on_top;
            row->addStretch();
        }
        for (const QString &text : texts) {
            auto *button = new QPushButton(text, &window);
            // Let the layout squeeze them: only the computed width keeps the texts whole.
            button->setMinimumWidth(1);
            row->addWidget(button);
            buttons << button;
        }
        layout->addLayout(row);
        rows << buttons;
    }
    // Style sheet and font reach a widget when it is polished, which otherwise happens at its
    // first showing. Size hints read before that would be those of the plain style, and the
    // computed width would not fit what is later drawn.
    window.ensurePolished();
    for (const QList<QWidget *> &row : rows)
        for (QWidget *widget : row)
            widget->ensurePolished();

    const int width = button_rows_min_width(rows, layout->spacing(), layout->contentsMargins());
    // Counts the widgets that are narrower at the given window width than they need to be.
    // Activating the layout applies the new size at once, so the widths read below are not those
    // of the previous call.
    const auto clipped = [&rows](int at_width, QWidget &window) {
        window.resize(at_width, window.sizeHint().height());
        window.layout()->activate();
        int count = 0;
        for (const QList<QWidget *> &row : rows)
            for (const QWidget *widget : row) {
                const auto *button = qobject_cast<const QPushButton *>(widget);
                int needs = widget->sizeHint().width();
                if (button) {
                    // The text's own advance inside the style's push-button frame.
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const QFontMetrics metrics(button->font());
                    QString shown = button->text();
                    // The & only marks the shortcut letter and is not drawn: "&Settings" is
                    // measured as the eight letters of "Settings". Counting it would ask for more
                    // room than the text takes.
                    shown.remove(u'&');
                    const QSize text(metrics.horizontalAdvance(shown), metrics.height());
                    // The greater of the two needs counts: the button's own size hint, and the
                    // text's width with the style's frame and padding added.
                    needs =
                        std::max(needs, button->style()
                                            ->sizeFromContents(QStyle::CT_PushButton, &option, text, button)
                                            .width());
                }
                if (widget->width() < needs)
                    ++count;
            }
        return count;
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The two checks enclose the result: at the computed width nothing is clipped, and one pixel
    // less must clip at least one widget, so a width that is merely generous fails as well.
    QCOMPARE(clipped(width, window), 0);
    QVERIFY2(clipped(width - 1, window) > 0, "the width is not the least that fits");
}

void TestButtonRows::hidden_buttons_take_no_room()
{
    QWidget row;
    QPushButton a(u"&Settings"_s, &row);
    QPushButton b(u"&About"_s, &row);
    QPushButton c(u"A very long text that is hidden"_s, &row);
    // The row is not shown in this test, so none of its buttons is visible on screen. Only this
    // one is hidden explicitly, and that is the state the computation has to go by.
    c.hide();
    const QMargins margins(9, 9, 9, 9);
    const int two = button_rows_min_width({{&a, &b}}, 6, margins);
    // Two buttons have one gap of 6 between them, and the left and right margins add 9 + 9 = 18.
    QCOMPARE(two, a.sizeHint().width() + 6 + b.sizeHint().width() + 18);
    // The hidden button stands between the two others, so counting its gap would show as 6 pixels
    // too many even if its own width were left out.
    QCOMPARE(button_rows_min_width({{&a, &c, &b}}, 6, margins), two);
    // With several rows the widest decides; the row with the single button is narrower and changes
    // nothing.
    QCOMPARE(button_rows_min_width({{&a}, {&a, &b}}, 6, margins), two);
}

QTEST_MAIN(TestButtonRows)
#include "tst_buttonrows.moc"
