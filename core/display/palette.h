#pragma once

#include <QLatin1StringView>
#include <QString>

// The dark palette every window is styled from, as style-sheet colour
// strings; the two label style sheets built from a colour; and a label's
// look as a value, which the windows turn into a style sheet.

namespace vantrel::palette {

inline constexpr char WINDOW_BG[] = "#0b1019";
inline constexpr char TEXT[] = "#c8d4e8";
inline constexpr char ACCENT[] = "#00ff88";      // headings, table header text
inline constexpr char MUTED[] = "#6b7a8f";       // muted text, axis labels
inline constexpr char BORDER[] = "#1e2a3a";      // borders, grid lines, plot frame
inline constexpr char TABLE_BG[] = "#0d121c";    // tables and text browsers
inline constexpr char BUTTON_BG[] = "#121820";   // buttons, table headers, combo boxes
inline constexpr char BUTTON_HOVER[] = "#1a2433"; // button hover, dotted grid
inline constexpr char SELECTED_ROW[] = "#1a3a2a";
inline constexpr char C_CLASS[] = "#ffeb3b";
inline constexpr char M_CLASS[] = "#ff9800";     // also rising, elevated region risk
inline constexpr char X_CLASS[] = "#ff3131";     // also peak, high region risk
inline constexpr char X5_X10_CLASS[] = "#66FF33";
inline constexpr char X50_CLASS[] = "#ff00ff";
inline constexpr char LOW_FLUX[] = "#00e5ff";    // flux line below C, decay, positive values
inline constexpr char SHORT_BAND[] = "#b388ff";  // the graph's 0.05-0.4 nm line
inline constexpr char PROTON_LINE[] = "#e8eef8"; // the graph's >=10 MeV proton line, over the coloured Kp bars
// The radio-blackout levels R1-R5, after NOAA's scale colours, bright
// enough for the dark background.
inline constexpr char R1_MINOR[] = "#f6eb14";
inline constexpr char R2_MODERATE[] = "#ffc800";
inline constexpr char R3_STRONG[] = "#ff9600";
inline constexpr char R4_SEVERE[] = "#ff3131";
inline constexpr char R5_EXTREME[] = "#ff00ff";

// "color: {colour};" and "color: {colour}; font-weight: bold;": the style
// sheets of the monitor window's coloured labels.
inline QString colour_style(const char *colour)
{
    return QLatin1StringView("color: ") + QLatin1StringView(colour) + QLatin1StringView(";");
}

inline QString bold_style(const char *colour)
{
    return colour_style(colour) + QLatin1StringView(" font-weight: bold;");
}

} // namespace vantrel::palette

namespace vantrel {

// How a label's text is drawn: its colour (a palette entry, or a colour name
// such as "gray") and whether it is bold. No colour: as the window styles it.
struct TextLook
{
    const char *colour = nullptr;
    bool bold = false;

    friend bool operator==(const TextLook &a, const TextLook &b)
    {
        return a.bold == b.bold && QLatin1StringView(a.colour) == QLatin1StringView(b.colour);
    }
};

constexpr TextLook plain_look(const char *colour)
{
    return {colour, false};
}
constexpr TextLook bold_look(const char *colour)
{
    return {colour, true};
}

} // namespace vantrel
