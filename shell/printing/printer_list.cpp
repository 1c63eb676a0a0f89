/*
 * Builds the printer list answer from the scheduler's queues, trimming names and skipping blank
 * ones.
 */
#include "printing/printer_list.hpp"

namespace kx::printing {

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    // Without this return, text made only of blanks would go on to do arithmetic with npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

Json printer_list_answer(const std::vector<platform::print::SpoolerQueue>& queues) {
    Json out = Json::array();
    for (const auto& q : queues) {
        // The view points into q.name, so the answer stores a copy.
        const std::string_view name = trim_blanks(q.name);
        if (name.empty()) continue;
        out.push_back(Json{{"name", std::string(name)}, {"is_default", q.is_default}});
    }
    return out;
}

}  // namespace kx::printing
