// Tables drawn as A4 PDF pages, the one PDF writer of the service's file exports.
#pragma once

#include <string>
#include <vector>

namespace kx::cloud::shop {

enum class PageTurn { Portrait, Landscape };

/** An amount as the exports write it ("-12.50"): right-aligned, and a number in a spreadsheet. */
bool table_amount_text(const std::string& text);

/** The heading, then the table with its header repeated on each page; a column whose every
 *  filled cell is an amount is right-aligned, long texts are cut with "…". Throws ApiFailure 500
 *  when cairo cannot finish the document. */
std::string table_pdf(const std::string& heading, const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows, PageTurn turn = PageTurn::Portrait);

}  // namespace kx::cloud::shop
