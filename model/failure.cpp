/*
 * Turns exceptions into the messages shown to the user and into the lines written to standard
 * error. KindOf sorts an exception into a FailureKind by its dynamic type: the program's own
 * Failure and Refusal, store errors, VB-style runtime errors and bad_alloc. KindText words each
 * kind, filling in the file, model, printer, program, user and host values where known, and
 * leaving out any that are empty. ReadFailure and WriteFailure map an errno to a kind for file
 * reads and writes. FailureText and LogFailure walk nested exceptions, outermost first, and
 * TellFailure does both.
 */
#include "model/failure.h"

#include "engine/kverror.h"
#include "platform/store/store.h"
#include "platform/text/vberror.h"

#include <cerrno>
#include <exception>
#include <iostream>
#include <new>

namespace model {

namespace {

// The name of a file without its folder; either separator counts.
std::string NameOf(const std::string& path)
{
    // Example: "C:\a\b.kud" and "/x/b.kud" both give "b.kud"; a path without a separator is
    // returned whole, and one ending in a separator gives an empty name.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Nothing when the file is not known: the text reads as well without it.
std::string Quoted(const std::string& path) { return path.empty() ? "" : "「" + NameOf(path) + "」"; }

std::string ModelOf(const FailureValues& v)
{
    // A nonzero model id is preferred over the model's name; with neither, the message simply runs
    // on without one.
    if (v.modelId != 0) return "（番号 " + std::to_string(v.modelId) + "）";
    if (!v.model.empty()) return "「" + v.model + "」";
    return "";
}

std::string PrinterOf(const FailureValues& v) { return v.printer.empty() ? std::string() : "「" + v.printer + "」"; }

// A program by its name and process, and the user it runs as, where known.
std::string ProgramOf(const FailureValues& v)
{
    // Example: program "p", pid 42 and user "u" give 「p」（プロセス番号 42、ユーザー「u」）; the brackets appear
    // only when a pid or a user is known.
    std::string text = v.program.empty() ? "" : "「" + v.program + "」";
    if (v.pid != 0 || !v.user.empty()) {
        text += "（";
        if (v.pid != 0) text += "プロセス番号 " + std::to_string(v.pid);
        if (v.pid != 0 && !v.user.empty()) text += "、";
        if (!v.user.empty()) text += "ユーザー「" + v.user + "」";
        text += "）";
    }
    return text;
}

std::string Named(const std::string& name) { return name.empty() ? "" : "「" + name + "」"; }

// Every text the user is given for a kind of failure.
std::string KindText(FailureKind kind, const FailureValues& v)
{
    using K = FailureKind;
    // Unexpected and Refused break out to the generic text after the switch; OwnText gives a
    // refusal its own what() instead, so this wording reaches Refused only through
    // FailureText(kind) or the settings texts.
    switch (kind) {
    case K::Unexpected:
    case K::Refused: break;
    case K::OutOfMemory: return "メモリが足りません。ほかのプログラムを閉じてから、もう一度操作してください。";

    case K::FileMissing:
        return "ファイル" + Quoted(v.file) + "が見つかりません。ファイルの名前と場所を確かめてください。";
    case K::FileReadDenied:
        return "ファイル" + Quoted(v.file) + "を読む権限がありません。ファイルの権限を確かめてください。";
    case K::FileUnreadable:
        return "ファイル" + Quoted(v.file) + "を読み取れませんでした。ディスクの状態を確かめてください。";
    case K::NotAFile: return Quoted(v.file) + "はファイルではありません。ファイルを選び直してください。";
    case K::FileTooLarge:
        return "ファイル" + Quoted(v.file) + "は大きすぎて読み込めません。ファイルを選び直してください。";
    case K::NotProjectFile:
        return "このファイルは柱脚検討のデータファイルではないか、壊れています。データファイルを選び直してください。";
    case K::ProjectValueRefused:
        return "設計条件に扱えない値があります。ファイルが壊れている可能性があります。";
    case K::ColumnValueRefused:
        return std::to_string(v.column) + "番目の柱に扱えない値があります。ファイルが壊れている可能性があります。";
    case K::RebarListRefused:
        return std::to_string(v.line) + "行目に読めない値があります。";

    case K::WriteDenied: return "この場所に書き込む権限がありません。別の保存先を選んでください。";
    case K::DiskFull: return "ディスクがいっぱいです。空きを作るか、別の保存先を選んでください。";
    case K::FileSizeLimit: return "ファイルの大きさが上限を超えるため書き込めません。別の保存先を選んでください。";
    case K::DiskReadOnly: return "読み取り専用の場所には保存できません。別の保存先を選んでください。";
    case K::FolderMissing: return "保存先のフォルダがありません。保存先を選び直してください。";
    case K::TargetNotAFile:
        return Quoted(v.file) + "はファイルではないため上書きできません。別の名前を選んでください。";
    case K::LinkUnresolvable: return Quoted(v.file) + "のリンクをたどれません。別の名前を選んでください。";
    case K::WriteFailed:
        return Quoted(v.file) + "を書き込めませんでした。ディスクの状態を確かめて、もう一度保存してください。";
    case K::ProjectIsItsOwnList:
        return "この名前ではベース主筋データのファイルと同じになります。拡張子の違う名前を選んでください。";

    case K::CatalogueMissing:
        return "データベース" + Quoted(v.file) + "が見つかりません。プログラムのフォルダにあるか確かめてください。";
    case K::CatalogueUnreadable:
        return "データベース" + Quoted(v.file) + "を読めません。ファイルが壊れていないか確かめてください。";
    case K::CataloguePassword:
        return "データベース" + Quoted(v.file) +
               "を開けません（パスワードが合いません）。このプログラムのデータベースか確かめてください。";
    case K::ModelMissing: return "データベースに柱脚形式" + ModelOf(v) + "がありません。柱脚形式を選び直してください。";
    case K::ModelDataMissing:
        return "データベースに柱脚形式" + ModelOf(v) +
               "の検討に要るデータがありません。柱脚形式かアンカーボルト径を選び直してください。";
    case K::CatalogueFault: return "データベースのデータに不足か誤りがあります。データベースの版を確かめてください。";

    case K::CheckFailed: return "今の仕様と応力では計算できません。柱・柱脚の仕様や応力を見直してください。";
    case K::PrintFailed: return "プリンタが応答しません。プリンタの状態と接続を確かめてください。";
    case K::PrintNotAccepted:
        // An unknown printer changes the particle, so the sentence still reads whole.
        return "プリンタ" + (v.printer.empty() ? std::string("が") : PrinterOf(v) + "は") +
               "今は印刷を受け付けていません。別のプリンタを選ぶか、プリンタを管理している人に問い合わせてください。";
    case K::PrintRefused:
        return "プリントサーバーがこの印刷を受け付けませんでした。プリンタの設定を確かめるか、プリンタを管理している人に問い合わせてください。";
    case K::PrintServerSilent:
        return "プリントサーバーが応答しません。ネットワークの接続とプリントサーバーの状態を確かめて、しばらくしてからもう一度操作してください。";
    case K::PrintServerLost:
        return "プリントサーバーとの接続が切れました。プリントサーバーの状態を確かめて、もう一度印刷してください。";
    case K::PrintInterrupted: return "プログラムを終了するため、印刷を中止しました。";
    case K::PrintServerDown:
        return "プリントサーバー（CUPS）が動いていません。プリントサーバーを起動するか、コンピューターを管理している人に問い合わせてください。";
    case K::PrinterGone:
        // The server reached now may not be the one it was chosen on.
        return "プリンタ" + PrinterOf(v) + "は、" +
               (v.host.empty() ? std::string("このコンピューターのプリントサーバー") : "プリントサーバー「" + v.host + "」") +
               "にありません" + (v.chosenOn.empty() ? std::string() : "（プリントサーバー「" + v.chosenOn + "」で選んだプリンタです）") +
               "。そのプリンタのあるプリントサーバーにつないで印刷するか、ﾌﾟﾘﾝﾀ設定でプリンタを選び直してください。";
    case K::PrintTooLarge:
        return "プリントサーバーが印刷データを受け取れませんでした（データが大きすぎるか、プリントサーバーの空きが足りません）。"
               "印刷する柱を分けて印刷するか、プリントサーバーを管理している人に問い合わせてください。";
    case K::PrintCancelled: return "印刷を中止しました。";
    case K::NoPrinterInstalled: return "プリンタがインストールされていません。";
    case K::NoDefaultPrinter: return "既定のプリンタが決まっていません。ﾌﾟﾘﾝﾀ設定で印刷するプリンタを選んでください。";
    case K::PrintForbidden:
        return "プリンタ" + PrinterOf(v) + "では" + (v.user.empty() ? std::string("この") : "ユーザー「" + v.user + "」の") +
               "印刷が許可されていません。別のプリンタを選ぶか、プリンタを管理している人に問い合わせてください。";
    case K::PrintAuthFailed:
        return "プリンタ" + PrinterOf(v) +
               "の認証に失敗しました（ユーザー名かパスワードが違います）。正しいユーザー名とパスワードで、もう一度印刷してください。";
    case K::PrintEncryptionFailed:
        return (v.printer.empty() ? std::string() : "プリンタ" + PrinterOf(v) + "の") +
               "プリントサーバーと暗号化した接続を作れませんでした。プリントサーバーの暗号化（証明書）の設定を確かめるか、"
               "コンピューターを管理している人に問い合わせてください。";
    case K::PrinterNeedsLocalServer:
        return "プリンタ" + PrinterOf(v) +
               "は、このコンピューターがネットワーク上で見つけたプリンタです。プリントサーバーが別のコンピューターにあるため、"
               "このプリンタには印刷できません。プリントサーバーに登録されたプリンタを選ぶか、プリンタを管理している人に登録を頼んでください。";
    case K::PrinterNotReady:
        return "プリンタ" + PrinterOf(v) +
               "の印刷の準備ができませんでした（プリンタが応答しません）。プリンタの電源とネットワークの接続を確かめて、もう一度印刷してください。";
    case K::PrintPasswordNeeded:
        return "プリントサーバー" + Named(v.host) + "は" + (v.printer.empty() ? std::string() : "プリンタ" + PrinterOf(v) + "に") +
               "ユーザー名とパスワードを求めています。パスワードは印刷のときに尋ねます。";
    case K::PrintMayHaveArrived:
        return "印刷データはすべてプリンタ" + PrinterOf(v) +
               "に送りましたが、プリントサーバーから受け取りの返事がありませんでした。印刷されている可能性があります。"
               "もう一度印刷する前に、プリンタの印刷待ちの一覧か印刷物を確かめてください。";

    case K::SettingsNotAFile: return "通常のファイルではありません（フォルダー、パイプなど）。移動するか削除してください。";
    case K::SettingsUnreadable: return "ファイルを読み取れません。読み取りの権限を確かめてください。";
    case K::SettingsTooLarge: return "ファイルが大きすぎます（16MB超）。移動するか削除してください。";
    case K::SettingsFolderBlocked:
        return "設定フォルダーの場所にフォルダーでないものがあります。移動するか削除してください。";
    case K::SettingsLockNotAFile: return "ロック（SRC_Okv.conf.lock）が通常のファイルではありません。削除してください。";
    case K::SettingsLockHeld:
        return "ほかのプログラム" + ProgramOf(v) + "が設定ファイルに書き込み中でした。そのプログラムが終わってからお使いください。";
    case K::SettingsLockUnwritten:
        return "ロック（SRC_Okv.conf.lock）が空のまま、実行中のプログラム" + ProgramOf(v) +
               "に開かれています。そのプログラムを終了してから、もう一度お使いください。";
    case K::SettingsLockOtherHost:
        return "ロック（SRC_Okv.conf.lock）は別のコンピューター" + Named(v.host) + "のプログラム" + Named(v.program) +
               "が使用中です。そのプログラムが終わってからお使いください。そのコンピューターで使われていないことが確かなら、ロックを削除してください。";
    case K::SettingsLockOtherUser:
        return "ロック（SRC_Okv.conf.lock）はほかのユーザー" + Named(v.user) +
               "が残したもので、このユーザーの権限では削除できません。そのユーザーか管理者の権限でロックを削除してください。";
    case K::SettingsFolderOtherUser:
        return "設定フォルダーはほかのユーザー" + Named(v.user) +
               "のもので、書き込む権限がありません。管理者の権限で、フォルダーの所有者をこのユーザーに戻してください。";
    case K::SettingsDiskFull: return "ディスクがいっぱいです。空きを作ってください。";
    case K::SettingsSizeLimit: return "ファイルの大きさが、このプログラムに許された上限を超えます。上限を上げてください。";
    case K::SettingsReadOnly:
        return "設定フォルダーのあるディスクが読み取り専用です。書き込めるようにしてください。";
    case K::SettingsNoPermission: return "設定フォルダーに書き込む権限がありません。権限を確かめてください。";
    case K::SettingsDiskFault: return "ディスクに書き込めませんでした。ディスクとその接続を確かめてください。";
    case K::SettingsNotWritten: return "書き込んだ内容を読み戻せませんでした。ディスクを確かめてください。";
    }
    return "予期しないエラーが発生しました。もう一度操作してください。";
}

FailureKind StoreKind(const store::StoreError& e)
{
    // A missing row is told apart before the error number: a missing model row gives ModelMissing,
    // any other missing row ModelDataMissing.
    if (const auto* row = dynamic_cast<const kv::MissingRow*>(&e))
        return row->modelRow() ? FailureKind::ModelMissing : FailureKind::ModelDataMissing;
    switch (e.number()) {
    case store::kErrFileNotFound: return FailureKind::CatalogueMissing;
    case store::kErrNotDatabase: return FailureKind::CatalogueUnreadable;
    case store::kErrBadPassword: return FailureKind::CataloguePassword;
    // Any store error number not listed counts as a fault in the catalogue's data.
    default: return FailureKind::CatalogueFault;
    }
}

}  // namespace

FailureKind KindOf(const std::exception& e)
{
    // Tested in this order, so the first matching type decides; an exception of none of these
    // types is Unexpected.
    if (const auto* f = dynamic_cast<const Failure*>(&e)) return f->kind();
    if (dynamic_cast<const Refusal*>(&e)) return FailureKind::Refused;
    if (const auto* s = dynamic_cast<const store::StoreError*>(&e)) return StoreKind(*s);
    if (const auto* v = dynamic_cast<const vb::Error*>(&e)) {
        switch (v->number()) {
        case kv::kErrCatalogue: return FailureKind::CatalogueFault;
        // The engine's arithmetic on the column's values and loads.
        case vb::kErrInvalidCall:
        case vb::kErrOverflow:
        case vb::kErrSubscript:
        case vb::kErrDivByZero:
        case vb::kErrTypeMismatch: return FailureKind::CheckFailed;
        default: return FailureKind::Unexpected;
        }
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) return FailureKind::OutOfMemory;
    return FailureKind::Unexpected;
}

namespace {

std::string OwnText(const std::exception& e)
{
    const FailureKind kind = KindOf(e);
    // A refusal's own text is shown unchanged, with no values added.
    if (kind == FailureKind::Refused) return e.what();
    FailureValues values;
    // Only a Failure carries values; other exceptions start from empty ones, and a store error or
    // missing row then adds its path or model id.
    if (const auto* f = dynamic_cast<const Failure*>(&e)) values = f->values();
    if (const auto* s = dynamic_cast<const store::StoreError*>(&e)) values.file = s->path();
    if (const auto* row = dynamic_cast<const kv::MissingRow*>(&e)) values.modelId = row->modelId();
    return KindText(kind, values);
}

template <typename Each>
void ForNested(const std::exception& e, Each each)
{
    try {
        // Throws the held exception only when e also carries a nested one; a nested object that is
        // not a std::exception is caught and ignored. Each call goes one level deep, and the
        // callers' recursion goes further.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        each(inner);
    } catch (...) {
    }
}

// A failure of `file` of the kind given, with the system's errno.
Failure SystemFailure(int err, FailureKind kind, const std::string& technical, const std::string& file)
{
    FailureValues values = FailureValues::File(file);
    values.systemError = err;
    return Failure(kind, technical, std::move(values));
}

}  // namespace

std::string SettingsUnusableText(const std::string& path, FailureKind kind)
{
    // The kind is worded with empty values, so a kind that names a file reads without one; the
    // path line names the settings file instead.
    return "設定ファイルを使用できません。既定の設定で起動し、このファイルには書き込みません。\r\n" + path + "\r\n" +
           KindText(kind, {});
}

std::string SettingsNotSavedText(const std::string& path, FailureKind kind, const FailureValues& values)
{
    return "設定を保存できませんでした。\r\n" + path + "\r\n" + KindText(kind, values);
}

Failure ReadFailure(int err, const std::string& technical, const std::string& file)
{
    FailureKind kind = FailureKind::FileUnreadable;
    // Example: ENOTDIR reads as a missing file, EPERM as denied reading, and EIO as any other
    // errno gives FileUnreadable.
    switch (err) {
    case ENOENT:
    case ENOTDIR: kind = FailureKind::FileMissing; break;
    case EACCES:
    case EPERM: kind = FailureKind::FileReadDenied; break;
    default: break;
    }
    return SystemFailure(err, kind, technical, file);
}

Failure WriteFailure(int err, const std::string& technical, const std::string& file)
{
    FailureKind kind = FailureKind::WriteFailed;
    // ENOENT and ENOTDIR point to a missing folder here, since the file being written need not
    // exist yet; an errno not listed gives WriteFailed.
    switch (err) {
    case EACCES:
    case EPERM: kind = FailureKind::WriteDenied; break;
    case ENOSPC:
    case EDQUOT: kind = FailureKind::DiskFull; break;
    case EFBIG: kind = FailureKind::FileSizeLimit; break;
    case EROFS: kind = FailureKind::DiskReadOnly; break;
    case ENOENT:
    case ENOTDIR: kind = FailureKind::FolderMissing; break;
    case ELOOP: kind = FailureKind::LinkUnresolvable; break;
    case EISDIR: kind = FailureKind::TargetNotAFile; break;
    default: break;
    }
    return SystemFailure(err, kind, technical, file);
}

std::string FailureText(const std::exception& e)
{
    std::string text = OwnText(e);
    // Each nested level adds "\r" and its own text, recursively, so a Failure wrapping a store
    // error reads as the outer message, then the inner one.
    ForNested(e, [&text](const std::exception& inner) { text += "\r" + FailureText(inner); });
    return text;
}

std::string FailureText(FailureKind kind) { return KindText(kind, {}); }

void LogFailure(const std::exception& e)
{
    // Every level is logged with its raw what(), outermost first, unlike the worded text the user
    // sees.
    std::cerr << "SRC_Okv: " << e.what() << '\n';
    ForNested(e, [](const std::exception& inner) { LogFailure(inner); });
}

std::string TellFailure(const std::exception& e)
{
    LogFailure(e);
    return FailureText(e);
}

std::string TellFailure(const std::exception& e, FailureKind unknownAs)
{
    // A known kind is told as usual; for an Unexpected one the whole chain is still logged, but
    // the user sees only the text of unknownAs, without any nested texts.
    if (KindOf(e) != FailureKind::Unexpected) return TellFailure(e);
    LogFailure(e);
    return FailureText(unknownAs);
}

}  // namespace model
