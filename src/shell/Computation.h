#pragma once

namespace zendral::shell {

// A computation (a run, "Set 0", a view, a convolution, a laser scan, an action-potential run) holds the
// event loop for as long as an object of this class lives in the handler that runs it (see PaintNow.h).
// Meanwhile:
// - the pointer shows the busy cursor over the program's windows;
// - the mouse buttons and keys pressed reach nothing: the input that reached the program meanwhile is
//   dropped when the computation ends, so that a click on "Run" during a run starts nothing afterwards;
//   timers and posted events stay held and act afterwards;
// - the program's windows stay painted: when it starts, those that a window hidden just before
//   uncovered; while it lasts, at every picture of its progress, those uncovered or shown meanwhile.
// Computations may nest; the outermost one counts.
class Computation {
public:
    Computation();
    ~Computation();
    Computation(const Computation&) = delete;
    Computation& operator=(const Computation&) = delete;

    static bool running();

    // While a dialog or a message box asks something in the middle of a computation: the input that
    // reached the program before it is dropped, and the pointer is the ordinary one.
    class Question {
    public:
        Question();
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        bool asked_;
    };

    // Paints the windows uncovered or shown since it was last called (the progress pictures call it).
    static void keepWindowsPainted();
};

} // namespace zendral::shell
