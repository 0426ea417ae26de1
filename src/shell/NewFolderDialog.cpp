/*
 * Builds a fixed-size dialog with the parent folder as a label above a name field and a Create
 * button. Create, by click or by Enter in the name, joins the label text and the name, makes the
 * folder, hands its path to moveList_, then closes and deletes the dialog. An error from any of
 * these steps is shown by guard and leaves the dialog open.
 */
#include "shell/NewFolderDialog.h"

#include "core/Folders.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"

#include <QGridLayout>

namespace zendral::shell {

NewFolderDialog::NewFolderDialog(const QString& caller, const QString& parentFolder,
                                 std::function<void(const QString&)> moveList, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , parentLabel(new QLabel(this))
    , nameEdit(new QLineEdit(this))
    , createButton(new QPushButton(QStringLiteral("Create"), this))
    , caller(caller)
    , moveList_(std::move(moveList)) {
    setWindowTitle(QStringLiteral("Zendral -Folder-"));
    setFixedSize(392, 56);
    silverBackground(this);
    // The parent folder followed by its separator.
    parentLabel->setText(parentFolder.endsWith(QLatin1Char('/')) ? parentFolder
                                                                 : parentFolder + QLatin1Char('/'));
    nameEdit->setFixedWidth(313);
    createButton->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(2);
    layout->addWidget(parentLabel, 0, 0, 1, 2);
    layout->addWidget(nameEdit, 1, 0);
    layout->addWidget(createButton, 1, 1);
    move(0, 0);
    onEvent(createButton, &QPushButton::clicked, this, [this] { create(); });
    // Enter in the name clicks "Create".
    connect(nameEdit, &QLineEdit::returnPressed, createButton, &QPushButton::click);
}

void NewFolderDialog::create() {
    const QString name = nameEdit->text();
    // An empty name does nothing, and the dialog stays open.
    if (name.isEmpty()) return;
    const QString path = parentLabel->text() + name;
    core::createFolder(path.toStdString());
    moveList_(path);
    close();
    // deleteLater rather than delete, since create still runs inside the button's signal.
    deleteLater();
}

} // namespace zendral::shell
