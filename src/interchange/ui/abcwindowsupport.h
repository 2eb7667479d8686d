// What the ABC windows share: their file dialog runner and text box helpers.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace sv {

// Runs the file dialogs these windows open; tests answer them.
extern std::function<int(QDialog &)> abcdialogrunner;

int runabcdialog(QDialog &d);
std::string filepart(const std::string &path);
std::vector<std::string> memolines(const QPlainTextEdit *memo);
void setmemolines(QPlainTextEdit *memo, const std::vector<std::string> &lines);
QButtonGroup *radiogroup(QWidget *owner, QVBoxLayout *column, const QString &caption, const QString &name,
                         std::initializer_list<QString> items, int checked);
// Splits "7: Title" at its first ':' into number and title (with its blank).
void splittuneline(const std::string &line, std::string &number, std::string &title);

} // namespace sv
