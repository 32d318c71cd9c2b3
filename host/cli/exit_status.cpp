#include "host/cli/exit_status.h"

#include <exception>

#include "host/common/host_error.h"

namespace kestrune {

int runCommand(const std::function<void()>& command, std::ostream& errors) {
    try {
        command();
        return 0;
    } catch (const HostError& mistake) {
        errors << "kestrune: " << mistake.what() << "\n";
        return kUserMistake;
    } catch (const std::exception& fault) {
        errors << "kestrune: internal error: " << fault.what() << "\n";
    } catch (...) {
        errors << "kestrune: internal error: an exception of unknown type\n";
    }
    return kInternalError;
}

}  // namespace kestrune
