/*
 * Turns a command line that does not parse into a message and an exit status, and a typed format
 * name into the number CLI11 binds. The format transform runs during the parse; cliReportUsage
 * runs afterwards on the error thrown. When no subcommand was recognised, the words CLI11 left
 * over may be compared with the declared subcommands to word the message; otherwise CLI11's own
 * text is printed.
 */
#include "CliUsage.h"

#include "CliErrors.h"
#include "CliOutput.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

std::string lowerCase(std::string sText) {
    std::transform(sText.begin(), sText.end(), sText.begin(), [](unsigned char c) { return std::tolower(c); });
    return sText;
}

// Letters inserted, removed or replaced to turn one word into the other.
size_t editDistance(const std::string& sFrom, const std::string& sTo) {
    std::vector<size_t> vRow(sTo.size() + 1);
    for (size_t j = 0; j < vRow.size(); ++j) vRow[j] = j;
    for (size_t i = 1; i <= sFrom.size(); ++i) {
        // Only one row of the table is kept, so the diagonal value is saved before it is
        // overwritten. Swapping two letters costs two edits: cancle to cancel gives 2.
        size_t nDiagonal = vRow[0];
        vRow[0] = i;
        for (size_t j = 1; j <= sTo.size(); ++j) {
            const size_t nAbove = vRow[j];
            vRow[j] = std::min({vRow[j] + 1, vRow[j - 1] + 1, nDiagonal + (sFrom[i - 1] == sTo[j - 1] ? 0 : 1)});
            nDiagonal = nAbove;
        }
    }
    return vRow.back();
}

std::string joined(const std::vector<std::string>& vNames) {
    std::string sText;
    for (const std::string& sName : vNames) sText += (sText.empty() ? "" : ", ") + sName;
    return sText;
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
    std::vector<std::string> vNames;
    // The filter that accepts everything makes CLI11 return all declared subcommands; without a
    // filter it returns those parsed.
    for (const CLI::App* pSubcommand : app.get_subcommands([](const CLI::App*) { return true; })) {
        vNames.push_back(pSubcommand->get_name());
    }
    return vNames;
}

// The first word left over that is no option: what the user took for a subcommand.
std::string strayWord(const CLI::App& app) {
    for (const std::string& sWord : app.remaining()) {
        if (sWord.empty() || sWord[0] != '-') return sWord;
    }
    return std::string();
}

std::string subcommandError(const CLI::App& app) {
    const std::vector<std::string> vNames = subcommandNames(app);
    const std::string sWord = strayWord(app);
    // Only options were left over, as in quillet --bogus, so the first one is named.
    if (sWord.empty() && !app.remaining().empty()) return "unknown option '" + app.remaining().front() + "'";
    if (sWord.empty()) return "a subcommand is required: " + joined(vNames);
    const std::string sMeant = cliClosestName(sWord, vNames);
    if (!sMeant.empty()) return "unknown subcommand '" + sWord + "' (did you mean " + sMeant + "?)";
    return "unknown subcommand '" + sWord + "': use one of " + joined(vNames);
}

}  // namespace

CLI::Validator cliFormatTransform() {
    return CLI::Validator(
        [](std::string& sValue) {
            const auto& mNames = cliFormatNames();
            const auto found = mNames.find(lowerCase(sValue));
            if (found == mNames.end()) {
                std::vector<std::string> vNames;
                for (const auto& name : mNames) vNames.push_back(name.first);
                return "'" + sValue + "' is no output format; use one of " + joined(vNames);
            }
            // CLI11 converts this number to the enum; the empty string returned next means the
            // value was accepted.
            sValue = std::to_string(static_cast<int>(found->second));
            return std::string();
        },
        "");
}

std::string cliClosestName(const std::string& sWord, const std::vector<std::string>& vNames) {
    const std::string sLower = lowerCase(sWord);
    std::string sBest;
    size_t nBest = 3;  // more edits than two make a different word
    for (const std::string& sName : vNames) {
        // An abbreviation wins at once, whatever its distance: exec is three edits from execute
        // and would miss the limit. Among equal distances the earlier name stays.
        if (!sLower.empty() && sName.compare(0, sLower.size(), sLower) == 0) return sName;
        const size_t nDistance = editDistance(sLower, sName);
        if (nDistance < nBest) {
            nBest = nDistance;
            sBest = sName;
        }
    }
    return sBest;
}

int cliReportUsage(const CLI::App& app, const CLI::ParseError& error) {
    // CLI11 throws for --help and --version too, with exit code 0; exit prints what they ask for.
    if (error.get_exit_code() == 0) {
        app.exit(error);
        return CLI_EXIT_OK;
    }
    // The subcommands recognised before the error; the first makes the hint name its own help, as
    // in quillet discover --help.
    const std::vector<CLI::App*> vParsed = app.get_subcommands();
    const bool bNoSubcommand = vParsed.empty() && (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr ||
                                                   dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr);
    std::cerr << app.get_name() << ": " << (bNoSubcommand ? subcommandError(app) : std::string(error.what())) << '\n'
              << "Run '" << app.get_name() << (vParsed.empty() ? "" : " " + vParsed.front()->get_name())
              << " --help' for more information.\n";
    return CLI_EXIT_USAGE;
}
