// The UI instance: its window, what it knows of the loop, and what it sends. All of it runs on
// the host's UI thread: port events as the host delivers them, the rest when the host idles it.
#pragma once

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <memory>

#include "lv2/ui/face_input.h"
#include "lv2/ui/face_layout.h"
#include "lv2/ui/face_state.h"
#include "lv2/ui/port_writer.h"
#include "lv2/ui/report_reader.h"
#include "lv2/ui/ui_urids.h"
#include "lv2/ui/x11_window.h"

namespace kestrune::lv2::ui {

class LoopFace : private X11Events {
public:
    // Null when the host offers no urid:map or the display cannot be opened.
    static std::unique_ptr<LoopFace> open(LV2UI_Write_Function write, LV2UI_Controller controller,
                                          const LV2_Feature* const* features);

    LV2UI_Widget widget() const;
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // 0 while the face is open, 1 once its own top-level window was closed.
    int idle();
    int show();
    int hide();
    int resize(int width, int height);

    LoopFace(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
             Window parent, const LV2UI_Resize* hostResize);

private:
    void resized(int width, int height) override;
    void exposed() override;
    void pressed(int x, int y, unsigned button) override;
    void released() override;
    void moved(int x, int y) override;
    void typed(char key) override;

    void act(const FaceAction& action);
    void askForOverviewIfUnheard();
    void redraw();

    UiUrids urids_;
    ReportReader reader_;
    PortWriter writer_;
    X11Window window_;
    FaceState state_;
    FaceLayout layout_;
    FaceInput input_;
    bool dirty_ = true;
    bool heardState_ = false;
    std::chrono::steady_clock::time_point lastRequest_{};
};

}  // namespace kestrune::lv2::ui
