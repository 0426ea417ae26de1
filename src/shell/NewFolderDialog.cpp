#include "simulation/ui/TForm19.h"

#include "core/Folders.h"
#include "shell/ErrorHandler.h"
#include "shell/WindowLook.h"

#include <QGridLayout>

namespace zendral::simulation {

TForm19::TForm19(const QString& caller, const QString& parentFolder,
                 std::function<void(const QString&)> moveList, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , CurrentLabel(new QLabel(this))
    , Edit1(new QLineEdit(this))
    , CreateButton(new QPushButton(QStringLiteral("Create"), this))
    , Caller(caller)
    , moveList_(std::move(moveList)) {
    setWindowTitle(QStringLiteral("Zendral -Folder-"));
    setFixedSize(392, 56);
    shell::silverBackground(this);
    // The parent folder followed by its separator.
    CurrentLabel->setText(parentFolder.endsWith(QLatin1Char('/')) ? parentFolder
                                                                  : parentFolder + QLatin1Char('/'));
    Edit1->setFixedWidth(313);
    CreateButton->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(2);
    layout->addWidget(CurrentLabel, 0, 0, 1, 2);
    layout->addWidget(Edit1, 1, 0);
    layout->addWidget(CreateButton, 1, 1);
    move(0, 0);
    shell::onEvent(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    // Enter in the name clicks "Create".
    connect(Edit1, &QLineEdit::returnPressed, CreateButton, &QPushButton::click);
}

void TForm19::CreateButtonClick() {
    const QString name = Edit1->text();
    if (name.isEmpty()) return;
    const QString path = CurrentLabel->text() + name;
    core::createFolder(path.toStdString());
    moveList_(path);
    close();
    deleteLater();
}

} // namespace zendral::simulation
