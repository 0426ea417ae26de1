/*
 * Puts the four mouse modes in an exclusive-optional group whose toggles drive the chart's
 * setInteraction. Edit, print, copy and save go through shell::onEvent, with the parent widget as
 * context. saveDialog_ is a member, so the save dialog's state carries from one save to the next.
 * Every action works on the chart through ChartTarget alone.
 */
#include "charts/ChartToolbar.h"

#include "charts/ChartEditor.h"
#include "charts/ChartPicture.h"
#include "core/Errors.h"
#include "shell/DialogService.h"
#include "shell/ErrorHandler.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace zendral::charts {

ChartToolbar::ChartToolbar(ChartTarget& chart, QWidget* parent)
    : QToolBar(parent)
    , chart_(chart) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* modes = new QActionGroup(this);
    // Clicking the checked mode again unchecks it, which leaves no mode checked.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    rotateAction = addAction(QStringLiteral("Rotate"));
    moveAction = addAction(QStringLiteral("Move"));
    zoomAction = addAction(QStringLiteral("Zoom"));
    depthAction = addAction(QStringLiteral("Depth"));
    const std::pair<QAction*, Interaction> modeActions[] = {{rotateAction, Interaction::Rotate},
                                                            {moveAction, Interaction::Move},
                                                            {zoomAction, Interaction::Zoom},
                                                            {depthAction, Interaction::Depth}};
    for (const auto& [action, mode] : modeActions) {
        action->setCheckable(true);
        modes->addAction(action);
        connect(action, &QAction::toggled, this, [this, action, mode = mode](bool on) {
            // A mode turning off resets the chart to None only when no other mode is checked, so
            // switching from one mode to another does not end on None.
            if (on)
                chart_.setInteraction(mode);
            else if (!action->actionGroup()->checkedAction())
                chart_.setInteraction(Interaction::None);
        });
    }
    addSeparator();
    editAction = addAction(QStringLiteral("Edit..."));
    printAction = addAction(QStringLiteral("Print..."));
    copyAction = addAction(QStringLiteral("Copy"));
    saveAction = addAction(QStringLiteral("Save..."));

    // The context falls back to the toolbar itself when it has no parent widget.
    QWidget* context = parentWidget() ? parentWidget() : this;
    shell::onEvent(editAction, &QAction::triggered, context, [this] { pressEdit(); });
    shell::onEvent(copyAction, &QAction::triggered, context,
                   [this] { QGuiApplication::clipboard()->setImage(chart_.chartImage()); });
    shell::onEvent(printAction, &QAction::triggered, context, [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, chart_.chartWidget());
        if (dialog.exec() != QDialog::Accepted) return;
        const QImage image = chart_.chartImage();
        QPainter painter(&printer);
        const QRect page = painter.viewport();
        // Fits the image inside the page keeping its shape. An 800×600 image on a 4000×6000 page
        // is drawn at 4000×3000 from the top-left corner.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
    });
    shell::onEvent(saveAction, &QAction::triggered, context, [this] {
        // A reference to the member, so the title, filter and chosen name persist after this
        // lambda returns.
        shell::FileDialogState& dialog = saveDialog_;
        dialog.title = QStringLiteral("Save chart");
        dialog.filter = QStringLiteral("PNG picture (*.png);;Bitmap (*.bmp)");
        // A cancelled dialog saves nothing.
        if (!shell::DialogService::instance().execSave(chart_.chartWidget(), dialog)) return;
        const PictureName name = pictureName(dialog.fileName, dialog.chosenFilter);
        saveChartPicture(chart_.chartImage(), name.fileName, name.format.constData());
    });
}

void ChartToolbar::pressEdit() {
    // The dialog is modal and lives only for this call. Its own accept applies any changes to the
    // chart.
    ChartEditor editor(chart_, chart_.chartWidget());
    editor.exec();
}

} // namespace zendral::charts
