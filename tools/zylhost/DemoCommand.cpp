// The tour: loads the module as a plug-in and shows its registration at work.
#include <cstdio>

#include "Commands.h"
#include "ModuleSession.h"
#include "Output.h"
#include "ZYLObjects.h"

namespace zylhost {
namespace {

// Prints one step's line and keeps the overall verdict.
class Tour {
public:
    void Step(bool ok, const std::string& what) {
        std::printf("%s %s\n", ok ? "[ok]  " : "[FAIL]", what.c_str());
        mAllOk = mAllOk && ok;
    }
    bool AllOk() const { return mAllOk; }

private:
    bool mAllOk = true;
};

} // namespace

int RunDemo(Context& context, const Arguments&) {
    Tour tour;
    ModuleSession session;
    bool opened = session.Open(context.Options().modulePath);
    tour.Step(opened, "load " + Narrow(session.Path()) + ", ZYLInitialize, handler from the class "
                      "factory under \"FileHandler\"" + (opened ? "" : ": " + session.Error()));
    if (opened) {
        ZYL::Devices::IFileHandler* handler = session.Handler();
        ZYL::Objects::IClone* clone = handler->Clone();
        tour.Step(clone == static_cast<ZYL::Objects::IClone*>(handler),
                  "Clone gives the registered handler itself");
        int count = handler->CurObjectCount();
        tour.Step(count == 1, "CurObjectCount is " + std::to_string(count));
        tour.Step(session.Shutdown(), "ZYLShutdown removes the registration");
    }
    std::printf("%s\n", tour.AllOk() ? "demo: every step gave what it should"
                                     : "demo: some steps failed");
    return tour.AllOk() ? kDone : kNotDone;
}

} // namespace zylhost
