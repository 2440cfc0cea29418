/*
 * Parsing and formatting go through one installed form; until install is called, the fallback
 * clears the output list and reports failure, and formats everything as empty text.
 */
#include "core/LoadoutTextForm.h"

namespace Orv {

namespace {

const LoadoutTextForm gEmptyForm;
const LoadoutTextForm *gForm = &gEmptyForm;

}  // namespace

bool LoadoutTextForm::parse(const std::string &, std::vector<U8> &loadout) const
{
   loadout.clear();
   return false;
}

std::string LoadoutTextForm::format(const std::vector<U8> &) const
{
   return std::string();
}

const LoadoutTextForm &LoadoutTextForm::get()
{
   return *gForm;
}

void LoadoutTextForm::install(const LoadoutTextForm *form)
{
   gForm = form ? form : &gEmptyForm;
}

}  // namespace Orv
