// Runs one installation as the program does, and kills itself (SIGKILL) part-way through the
// writing of the registry file, for the tests of an install killed at any moment.
//
//   install_kill_helper REGISTRY PROGRAM_FOLDER KILL_AFTER
//
// The registry file is held for the run, as the program holds it; the configuration file is
// "install.ini" in PROGRAM_FOLDER (ending with '/'). Once KILL_AFTER bytes have gone to the
// device, the process kills itself; with -1 it runs to the end and prints how many bytes went
// out. Exit code: the installer's.
#include <signal.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "install/installer.h"
#include "platform/base/save_file.h"
#include "platform/os/registry.h"

namespace {

class KillingLayer : public base::FileLayer {
  public:
    explicit KillingLayer(long long killAfter) : killAfter_(killAfter) {}
    long long written() const { return written_; }

    ssize_t write(int fd, const char* data, size_t size) override {
        if (killAfter_ >= 0) {
            if (written_ >= killAfter_) {
                ::raise(SIGKILL);
            }
            size = std::min<size_t>(size, static_cast<size_t>(killAfter_ - written_));
        }
        const ssize_t n = base::FileLayer::write(fd, data, size);
        written_ += std::max<ssize_t>(n, 0);
        return n;
    }

  private:
    long long killAfter_;
    long long written_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 64;
    }
    KillingLayer layer(std::atoll(argv[3]));
    const base::ScopedFileLayer guard(layer);
    int code = 0;
    {
        os::Registry registry(QString::fromLocal8Bit(argv[1]), os::Registry::Mode::HeldForRun);
        installer::Run run;
        run.programFolder = QString::fromLocal8Bit(argv[2]);
        run.registry = &registry;
        run.showError = [](const QString& text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        };
        run.writeError = run.showError;
        code = installer::Install(run);
    }
    std::printf("%lld\n", layer.written());
    return code;
}
