/*
 * Ties together the parts of one run and reports on them to the platform. The constructor builds
 * the parts on references to one another, then hands the screen, the text, the controls and the
 * session itself to the platform. After that the const methods answer through the StateReporter
 * interface, reading the model, the classroom and the controls without changing them.
 */
#include "commands/session.h"

#include <string>
#include <utility>

#include "commands/shared_system.h"
#include "model/state_csv.h"

namespace vantorel {

namespace {

// Copies field by field; a setting not assigned here keeps the default of ControlSettings.
ControlSettings controlSettings(const ProgramOptions& options) {
    ControlSettings settings;
    settings.ticksPerSecond = options.ticksPerSecond;
    settings.statusShown = options.statusShown;
    settings.shotsDirectory = options.shotsDirectory;
    settings.recordEvery = options.recordEvery;
    settings.projector = options.projector;
    settings.startPaused = options.startPaused;
    settings.recordPixels = options.recordPixels;
    settings.lessonHint = options.lessonHint;
    return settings;
}

}  // namespace

// Members are built in the order the class declares them, whatever the order of this list. The
// screen must come before the text, the text before the console, and the model and controls before
// the classroom, so moving a declaration can pass on a reference to something not yet built.
Session::Session(Platform& platform_, const ProgramOptions& options_)
    : platform(platform_),
      options(options_),
      text(screen),
      console(platform_, text),
      random(options_.seed),
      controls(screen, controlSettings(options_), &platform_.files()),
      classroom(model, platform_, controls),
      tickPlan(options_.threads) {
    text.setTranscript(options.transcript);
    text.setCopy(platform.consoleCopy());
    // Attaching waits for the constructor's body because the platform receives *this, and by now
    // every member exists.
    platform.attach(screen, text, *this);
    platform.attachControls(controls);
}

// The strip's rows, then a notice too long for them, wrapped as the window shows it.
void Session::writeStatusText(std::ostream& out) const {
    for (const std::string& row : classroom.stripText()) out << row << '\n';
    const std::string notice = controls.longNotice();
    if (notice.empty()) return;
    for (const std::string& line : wrapText(notice, stripColumns)) out << line << '\n';
}

std::optional<FollowedBody> Session::followedBody() const { return classroom.followedBody(); }

// The running flag selects between the bodies as stored and the bodies with the current scale
// taken out.
std::string Session::systemFileBytes() const { return systemBytes(model, controls.simulationRunning()); }

std::vector<NumberedBody> Session::numberedBodies() const { return classroom.numberedBodies(); }

void Session::writeStateCsv(std::ostream& out) const {
    writeStateHeader(out);
    writeStateRows(model, out);
}

// Writes name=value lines, then the system name, then the snapshot as a table. The bodies in use
// are not listed, only the length of their table.
void Session::writeModelDump(std::ostream& out) const {
    const ProgramState& s = model.state;
    const ViewBox& v = s.viewBox;
    // Lengths and the flag are turned into floats so that one loop and one number format serve all
    // the values; tableExists becomes 1 or 0.
    const std::pair<const char*, float> values[] = {
        {"bodyCount", model.bodyCount},
        {"snapshotCount", model.snapshotCount},
        {"tableLength", static_cast<float>(model.bodies.length())},
        {"snapshotLength", static_cast<float>(model.snapshot.length())},
        {"tableExists", model.tableExists ? 1.0f : 0.0f},
        {"PI", s.PI},
        {"G", s.G},
        {"scale", s.scale},
        {"zoomFactor", s.zoomFactor},
        {"recommendedScale", s.recommendedScale},
        {"currentBody", s.currentBody},
        {"bodyColour", s.bodyColour},
        {"tracerColour", s.tracerColour},
        {"fieldLineColour", s.fieldLineColour},
        {"fieldStart", s.fieldStart},
        {"fieldEnd", s.fieldEnd},
        {"tickCount", s.tickCount},
        {"boxLeft", v.boxLeft},
        {"boxRight", v.boxRight},
        {"boxTop", v.boxTop},
        {"boxBottom", v.boxBottom},
        {"shiftX", v.shiftX},
        {"shiftY", v.shiftY},
    };
    for (const auto& [name, value] : values) out << name << '=' << csvNumber(value) << '\n';
    out << "systemName=" << s.systemName << '\n';
    out << "snapshot\nbody,x,y,speed,heading,radius,mass\n";
    const BodyTable& b = model.snapshot;
    // Walks the snapshot's whole length rather than snapshotCount, and adds 1 because bodies are
    // numbered from 1.
    for (std::size_t k = 0; k < b.length(); ++k) {
        out << k + 1 << ',' << csvNumber(b.x[k]) << ',' << csvNumber(b.y[k]) << ',' << csvNumber(b.speed[k]) << ','
            << csvNumber(b.heading[k]) << ',' << csvNumber(b.radius[k]) << ',' << csvNumber(b.mass[k]) << '\n';
    }
}

}  // namespace vantorel
