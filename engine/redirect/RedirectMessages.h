#pragma once

// What the redirect rules tell the operator. Each "left out" line names the old blog thing,
// then the old address or the reason.
namespace larchway::message {

inline constexpr char kRedirectControlCharacter[] =
    "未写入%s的旧地址：地址“%s”含有控制字符，无法安全地写进规则文件";
inline constexpr char kRedirectBadAddress[] = "未写入%s的旧地址：新地址“%s”无法安全地写进规则文件";
inline constexpr char kRedirectSlashInName[] =
    "未写入%s的旧地址“%s”：名称中含有“/”，这种路径形式的旧地址无法对应";
inline constexpr char kRedirectSlashInSlug[] =
    "未写入%s的重定向：Typecho 中的缩略名“%s”含有“/”，Typecho 无法打开这个地址";
inline constexpr char kRedirectIsNewAddress[] =
    "未写入%s的旧地址“%s”：它正是 Typecho 的一个地址，重定向它会让那个页面无法打开";
inline constexpr char kRedirectShadowsTypecho[] =
    "未写入%s的旧地址“%s”：它占用了 Typecho "
    "自己的地址（index.php、admin、usr、var、feed、action），"
    "重定向它会让 Typecho 的这些地址无法打开";
inline constexpr char kRedirectGeneralAddress[] =
    "未写入%s的重定向：目标博客的永久链接设置给出的新地址“%s”无法安全地写进规则文件";
inline constexpr char kRedirectNoTagRow[] = "未写入%s的重定向：目标数据库中没有同名的标签";
inline constexpr char kRedirectUnreadableRoutes[] =
    "目标数据库的永久链接设置（routingTable）无法读取，新地址按 Typecho 的默认形式写出；"
    "请在 Typecho 后台“设置 → 永久链接”保存一次后再用 --redirects-only 写一次规则";
inline constexpr char kRedirectBadBase[] =
    "博客所在的路径“%s”不能用：它须以“/”开头，只含字母、数字和“-._~/”";
// The table, the server's error text.
inline constexpr char kRedirectReadFailed[] = "读取表%s出错：%s";
// The side, the server's error text.

} // namespace larchway::message
