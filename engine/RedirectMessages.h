#pragma once

// What the redirect rules tell the operator. Each "left out" line names the old blog thing,
// then the old address or the reason.
namespace larchway::message {

inline constexpr char kRedirectControlCharacter[] =
    "未写入%s的旧地址：地址“%s”含有控制字符，无法安全地写进规则文件";
inline constexpr char kRedirectBadAddress[] = "未写入%s的旧地址：新地址“%s”无法安全地写进规则文件";
inline constexpr char kRedirectCaseClash[] =
    "未写入%s的旧地址“%s”：nginx 比较地址时不分大小写，它与另一条规则的地址相同";
inline constexpr char kRedirectSlashInName[] =
    "未写入%s的旧地址“%s”：名称中含有“/”，这种路径形式的旧地址无法对应";
inline constexpr char kRedirectSlashInSlug[] =
    "未写入%s的重定向：Typecho 中的缩略名“%s”含有“/”，Typecho 无法打开这个地址";
inline constexpr char kRedirectIsNewAddress[] =
    "未写入%s的旧地址“%s”：它正是 Typecho 的一个地址，重定向它会让那个页面无法打开";
inline constexpr char kRedirectNoTagRow[] = "未写入%s的重定向：目标数据库中没有同名的标签";
// The table, the server's error text.
inline constexpr char kRedirectReadFailed[] = "读取表%s出错：%s";
// The side, the server's error text.

} // namespace larchway::message
