/*
 * Measures the cell texts first, turns them into column positions, then draws heading, column
 * headings and rows from top to bottom, starting a new page when the next row would not fit. One
 * Pango layout is reused for every text, so the draw helper sets its font, width and alignment
 * afresh each time. Cairo hands the finished bytes to a callback that gathers them in a string,
 * which is complete only once the surface has been finished.
 */
#include "table_pdf.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <regex>

#include "reply.hpp"

namespace kx::cloud::shop {

namespace {

// Cairo may deliver the document in several pieces, so each is appended to the string passed as
// the closure. That string must outlive the surface.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Exactly two decimals and no grouping: "-12.50" matches, while "12.5" and "1,250.00" do not. The
// pattern is compiled once, on the first call.
bool table_amount_text(const std::string& text) {
    static const std::regex amount("^-?\\d+\\.\\d{2}$");
    return std::regex_match(text, amount);
}

// Drawn with Pango on a cairo PDF surface.
std::string table_pdf(const std::string& heading, const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows, PageTurn turn) {
    const bool wide = turn == PageTurn::Landscape;
    const double kWidth = wide ? 842.0 : 595.0, kHeight = wide ? 595.0 : 842.0;
    constexpr double kMargin = 36.0, kLine = 14.0;
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &out, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* plain = pango_font_description_from_string("Sans 8");
    PangoFontDescription* bold = pango_font_description_from_string("Sans Bold 8");
    PangoFontDescription* title = pango_font_description_from_string("Sans Bold 12");

    // Column widths by the longest text each holds (within bounds), fitted to the page.
    const size_t columns = header.size();
    std::vector<double> weight(columns, 4.0);
    std::vector<bool> numeric(columns, true);
    for (size_t c = 0; c < columns; ++c) {
        bool any = false;
        for (const auto& row : rows) {
            if (c >= row.size() || row[c].empty()) continue;
            any = true;
            weight[c] = std::max(weight[c], std::min<double>(40.0, static_cast<double>(row[c].size())));
            if (!table_amount_text(row[c])) numeric[c] = false;
        }
        // A column with no filled cell would otherwise keep its initial true and be right-aligned.
        if (!any) numeric[c] = false;
        // A heading wraps onto a second line, so only its longest word must fit.
        size_t word = 0;
        // For "Qty sold" the spaces are found at 3 and 8 (the end), giving words of 3 and 4, so 4
        // counts. Stepping past the end is what stops the loop, also for an empty heading.
        for (size_t at = 0; at <= header[c].size();) {
            const size_t space = std::min(header[c].find(' ', at), header[c].size());
            word = std::max(word, space - at);
            at = space + 1;
        }
        weight[c] = std::max(weight[c], std::min<double>(40.0, static_cast<double>(word)));
    }
    double total = 0;
    for (double w : weight) total += w;
    std::vector<double> x(columns + 1, kMargin);
    // Shares the width between the margins by weight: on a portrait page 523 points are left, so
    // weights 40 and 10 give 418.4 and 104.6. Weights start at 4, so the total is above zero
    // whenever there is a column.
    for (size_t c = 0; c < columns; ++c) x[c + 1] = x[c] + (kWidth - 2 * kMargin) * weight[c] / total;

    // Draws one cell in at most `lines` lines; answers how many it took.
    const auto draw = [&](const std::string& text, PangoFontDescription* font, double left, double width, double top,
                          bool right, int lines = 1) {
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, static_cast<int>((width - 4) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // A negative height is a limit in lines, not a size, and works together with the ellipsis
        // below. Without them a long text would wrap down over the next row.
        pango_layout_set_height(layout, -lines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, text.c_str(), -1);
        cairo_move_to(cr, left, top);
        pango_cairo_show_layout(cr, layout);
        return pango_layout_get_line_count(layout);
    };
    // The column headings, each in up to two lines, over a rule; answers the height taken.
    const auto header_row = [&](double top) {
        int lines = 1;
        for (size_t c = 0; c < columns; ++c) lines = std::max(lines, draw(header[c], bold, x[c], x[c + 1] - x[c], top, numeric[c], 2));
        const double height = lines * kLine;
        cairo_move_to(cr, kMargin, top + height - 1);
        cairo_line_to(cr, kWidth - kMargin, top + height - 1);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        return height;
    };

    double y = kMargin;
    draw(heading, title, kMargin, kWidth - 2 * kMargin, y, false);
    y += 24;
    y += header_row(y) + 2;
    for (const auto& row : rows) {
        // On a portrait page with one-line headings the first row starts at 76, so 52 rows fit
        // above the bottom margin at 806; later pages lack the title and take 53.
        if (y + kLine > kHeight - kMargin) {
            cairo_show_page(cr);
            y = kMargin;
            y += header_row(y) + 2;
        }
        // A short row leaves its last columns blank, and cells beyond the header are not drawn.
        for (size_t c = 0; c < columns && c < row.size(); ++c)
            draw(row[c], plain, x[c], x[c + 1] - x[c], y, numeric[c]);
        y += kLine;
    }
    if (rows.empty()) draw("No entries.", plain, kMargin, kWidth - 2 * kMargin, y, false);

    pango_font_description_free(plain);
    pango_font_description_free(bold);
    pango_font_description_free(title);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Finishing the surface writes out the rest of the document, so the status is read after that
    // and before the surface is destroyed.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) throw ApiFailure{500, "INTERNAL", "Could not draw the PDF"};
    return out;
}

}  // namespace kx::cloud::shop
