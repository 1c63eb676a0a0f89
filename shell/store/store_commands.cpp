#include "commands/commands.hpp"
#include "store/paths.hpp"

namespace kx::commands {

CommandResult local_data_dir() {
    auto dir = store::data_folder();
    if (!dir) return std::move(dir).take_error();
    return Json(store::path_text(*dir));
}

CommandResult save_shop_db(const std::string&, const std::string&) { return fail("save_shop_db is not available"); }
CommandResult load_shop_db(const std::string&) { return fail("load_shop_db is not available"); }
CommandResult persist_shop_db(const std::string&) { return fail("persist_shop_db is not available"); }
CommandResult list_shop_orgs() { return fail("list_shop_orgs is not available"); }
CommandResult save_native_tokens(const std::string&) { return fail("save_native_tokens is not available"); }
CommandResult load_native_tokens() { return fail("load_native_tokens is not available"); }
CommandResult clear_native_tokens() { return fail("clear_native_tokens is not available"); }

}  // namespace kx::commands
