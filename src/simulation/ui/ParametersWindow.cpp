/*
 * Builds the parameters window: one label and line edit per parameter, placed by number ranges
 * into two plain columns and five titled group boxes. The tab order then runs through every edit
 * to Done. Done only emits doneClicked, so reading the edits into the set is left to whoever
 * listens.
 */
#include "simulation/ui/ParametersWindow.h"

#include "shell/WindowLook.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zendral::simulation {

namespace {

// Where the parameters stand: two columns of pairs, then the buffers' group boxes.
struct Block {
    int first, last;   // parameter numbers, 1-based
    const char* group; // nullptr for a plain column
};

} // namespace

ParametersWindow::ParametersWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , doneButton(new QPushButton(QStringLiteral("Done"), this)) {
    setWindowTitle(QStringLiteral("Zendral -Parameters-"));
    setObjectName(QStringLiteral("Form17"));
    setMaximumSize(797, 720);
    shell::silverBackground(this);

    // Labels take their text from the table and use that text as their object name. Edits are
    // named Edit1, Edit2 and so on, and each label is the buddy of its edit.
    for (int k = 1; k <= kParameterCount; ++k) {
        auto* label = new QLabel(QString::fromLatin1(kParameters[k - 1].label), this);
        label->setObjectName(label->text());
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(k));
        edit->setMinimumWidth(84);
        label->setBuddy(edit);
        labels_[k - 1] = label;
        edits_[k - 1] = edit;
    }
    // Row i holds parameter first + i, and a stretch row after the last pushes the pairs to the
    // top. For example, 1 … 20 fills rows 0 … 19 and stretches row 20.
    auto pairs = [this](QWidget* owner, int first, int last) {
        auto* grid = new QGridLayout(owner);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(3);
        for (int k = first; k <= last; ++k) {
            grid->addWidget(labels_[k - 1], k - first, 0);
            grid->addWidget(edits_[k - 1], k - first, 1);
        }
        grid->setRowStretch(last - first + 1, 1);
        return grid;
    };
    auto column = [&](int first, int last) {
        auto* box = new QWidget(this);
        pairs(box, first, last);
        return box;
    };
    auto group = [&](const char* title, int first, int last) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        pairs(box, first, last);
        return box;
    };

    // Columns 1 to 20 and 21 to 37 on the left; OGB-5N, EGTA and ATP one below the other at the top
    // right; Parvalbumin at the bottom right and Troponin to its left.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    // The first column spans both grid rows, so the lower groups sit under the second and third
    // columns only.
    layout->addWidget(column(1, 20), 0, 0, 2, 1);
    layout->addWidget(column(21, 37), 0, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(group("OGB-5N", 38, 41));
    right->addWidget(group("EGTA", 42, 45));
    right->addWidget(group("ATP", 46, 51));
    right->addStretch(1);
    layout->addLayout(right, 0, 2);
    layout->addWidget(group("Troponin", 58, 61), 1, 1, Qt::AlignBottom);
    layout->addWidget(group("Parvalbumin", 52, 57), 1, 2, Qt::AlignBottom);
    layout->addWidget(doneButton, 2, 0, Qt::AlignLeft | Qt::AlignBottom);

    // Tab moves by parameter number, not by position on screen, and the last edit leads to Done.
    for (int k = 1; k < kParameterCount; ++k)
        setTabOrder(edits_[k - 1], edits_[k]);
    setTabOrder(edits_[kParameterCount - 1], doneButton);

    connect(doneButton, &QPushButton::clicked, this, &ParametersWindow::doneClicked);
    // Opened at its maximum size, then centred.
    resize(797, 720);
    shell::centreOnScreen(this);
}

} // namespace zendral::simulation
