#!/usr/bin/env python3
"""Writes the demo data of the local maker server into data/ (run from any folder).

The JSON files hold UTF-8 text; the server converts every reply to GBK. The files below files/ are
what the download host serves: installers and tools (small generated files), icons (PNG), the
pushed web package and the update configuration.
"""
import hashlib
import json
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
FILES = os.path.join(DATA, "files")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8"})) as f:
        f.write(data)


def write_json(name, value):
    write(os.path.join(DATA, name), json.dumps(value, ensure_ascii=False, indent=1) + "\n")


def png(size, rgb):
    """A size x size PNG: a rounded tile of colour `rgb` with a light band."""
    rows = b""
    for y in range(size):
        row = b"\x00"
        for x in range(size):
            inside = (x - size / 2) ** 2 + (y - size / 2) ** 2 < (size / 2) ** 2
            band = size // 3 <= y < size // 3 + size // 6
            if not inside:
                row += b"\x00\x00\x00\x00"
            elif band:
                row += bytes([255, 255, 255, 255])
            else:
                row += bytes(rgb) + b"\xff"
        rows += row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def installer(name, size):
    """Stand-in installer bytes: a DOS stub header, the product name, deterministic filler."""
    head = b"MZ" + b"\x90\x00" + name.encode("utf-8") + b"\x00"
    filler = hashlib.sha256(name.encode("utf-8")).digest()
    body = (filler * (size // len(filler) + 1))[: size - len(head)]
    return head + body


def zip_folder(zip_path, files):
    with tempfile.TemporaryDirectory() as tmp:
        for rel, data in files.items():
            write(os.path.join(tmp, rel), data)
        if os.path.exists(zip_path):
            os.remove(zip_path)
        os.makedirs(os.path.dirname(zip_path), exist_ok=True)
        subprocess.run(["zip", "-q", "-X", "-0", "-r", zip_path] + sorted(files), cwd=tmp, check=True)


# --- catalogue -------------------------------------------------------------------------------

COLOURS = [(52, 120, 246), (233, 84, 32), (46, 160, 67), (142, 68, 173), (241, 196, 15), (26, 188, 156),
           (231, 76, 60), (52, 73, 94), (230, 126, 34), (22, 160, 133), (155, 89, 182), (41, 128, 185)]

SOFTWARE = [
    # first-level, second-level, id, name, showname, ver, updatetime, summary, recommended
    (1, 101, 1001, "QXWriter", "Corvane文字处理", "3.2.1.15", "2026-11-02", "轻量的文字处理软件，兼容常见文档格式，支持云端保存。", True),
    (1, 101, 1002, "QXSheet", "Corvane电子表格", "3.2.0.8", "2026-10-18", "表格计算与图表，内置常用财务函数模板。", False),
    (1, 102, 1003, "QXPdfReader", "PDF阅读器", "5.0.3.10", "2026-12-01", "快速打开PDF文档，支持批注、书签与全文搜索。", True),
    (1, 102, 1004, "QXScanner", "扫描助手", "1.4.2.3", "2026-09-20", "连接扫描仪，一键扫描成PDF或图片。", False),
    (2, 201, 2001, "QXPlayer", "影音播放器", "8.0.3.12", "2026-12-10", "支持主流音视频格式的播放器，硬件加速解码。", True),
    (2, 201, 2002, "QXMusic", "音乐盒", "2.6.0.1", "2026-08-30", "本地音乐管理与歌词显示。", False),
    (2, 202, 2003, "QXPhoto", "看图王", "4.1.0.6", "2026-11-25", "看图、裁剪、批量改名与格式转换。", True),
    (3, 301, 3001, "QXGuard", "安全卫士", "6.3.2.20", "2026-12-15", "系统体检、漏洞修复与开机加速。", True),
    (3, 301, 3002, "QXZip", "压缩专家", "2.0.5.2", "2026-07-12", "ZIP、7Z、RAR解压，右键菜单快速压缩。", False),
    (3, 999, 3003, "QXInput", "拼音输入法", "7.5.0.30", "2026-12-20", "智能拼音输入，词库云同步。", True),
    (3, 999, 3004, "QXBrowser", "极速浏览器", "12.0.1.4", "2026-12-22", "双核浏览器，网页打开更快。", True),
]

TOOLS = [
    # id, name (button text, also the file name), file extension, version, summary
    (5001, "CleanTool", "zip", "1.0.0.3", "清理系统垃圾与浏览器缓存。"),
    (5002, "网络诊断", "exe", "1.2.0.0", "检测网络连接并给出修复建议。"),
    (5003, "DriverBackup", "zip", "2.1.0.1", "备份与还原硬件驱动。"),
]

FIRST = {1: "办公软件", 2: "影音图像", 3: "系统工具"}
SECOND = {101: "文档处理", 102: "阅读扫描", 201: "影音播放", 202: "图片处理", 301: "安全优化", 999: "装机必备"}

categories = []
for first_id, first_name in FIRST.items():
    seconds = []
    for second_id, second_name in SECOND.items():
        entries = []
        for i, s in enumerate(SOFTWARE):
            f, sec, sid, name, show, ver, when, summary, rec = s
            if f != first_id or sec != second_id:
                continue
            size = 3000 + (sid % 7) * 1500
            icon = name.lower() + ".png"
            write(os.path.join(FILES, "icons", icon), png(32, COLOURS[i % len(COLOURS)]))
            write(os.path.join(FILES, "soft", name + "_Setup.exe"), installer(name, size))
            entries.append({"id": sid, "name": name, "showname": show, "ver": ver, "updatetime": when,
                            "summary": summary, "file": "soft/" + name + "_Setup.exe", "ico": icon,
                            "downcount": 1000 + sid * 3 % 977, "recommend": rec})
        if entries:
            seconds.append({"Id": second_id, "Name": second_name, "software": entries})
    if first_id == 3:
        tools = []
        for i, (tid, name, ext, ver, summary) in enumerate(TOOLS):
            icon = "tool%d.png" % tid
            write(os.path.join(FILES, "icons", icon), png(24, COLOURS[(i + 5) % len(COLOURS)]))
            if ext == "zip":
                zip_folder(os.path.join(FILES, "tools", name + ".zip"),
                           {name + ".exe": installer(name, 2500), "readme.txt": summary + "\n"})
            else:
                write(os.path.join(FILES, "tools", name + ".exe"), installer(name, 2200))
            tools.append({"id": tid, "name": name, "showname": name, "ver": ver, "updatetime": "2026-10-01",
                          "summary": summary, "file": "tools/" + name + "." + ext, "ico": icon,
                          "downcount": 300 + i * 41, "recommend": False})
        seconds.append({"Id": 5000, "Name": "实用工具", "software": tools})
    categories.append({"Id": first_id, "Name": first_name, "SecCategory": seconds})

write_json("catalogue.json", {"categories": categories})

# --- news and pushed news --------------------------------------------------------------------

NEWS_TITLES = [
    "Corvane盒子新版发布：桌面整理更顺手", "云空间容量升级，免费用户享1GB", "影音播放器8.0正式版上线",
    "安全卫士修复多项系统漏洞", "年终促销：正版软件限时五折", "PDF阅读器支持手写批注",
    "拼音输入法词库更新至2026年末", "看图王新增批量格式转换", "极速浏览器12.0：网页打开提速30%",
    "如何把常用软件放到盒子桌面", "文字处理软件新增云端模板", "电子表格支持更多财务函数",
    "压缩专家兼容更多压缩格式", "扫描助手支持网络扫描仪", "音乐盒歌词同步功能改进",
    "冬季系统保养小贴士", "账号安全：请及时绑定邮箱", "盒子推送消息设置说明",
    "新手指南：三分钟上手Corvane盒子", "驱动备份工具使用教程", "网络诊断工具上线",
    "软件更新提醒功能介绍", "云空间文件分享功能上线", "用户反馈精选：你们的建议我们听到了",
    "办公软件套装授权说明", "春节期间服务安排公告", "客服QQ在线时间调整", "盒子1.0.0.1版本更新日志",
]
# Later news: published (and pushed) a while after the server started, so a running program
# receives pushed news one after the other ("publishafter": seconds after the start).
LATER_NEWS = [
    (40, 0, "服务器维护通知：今晚22:00至23:00暂停云空间服务"),
    (80, 1, "工具箱新增“系统清理”工具，一键释放磁盘空间"),
    (120, 2, "影音播放器8.1：修复部分视频无声的问题"),
]
news = []
for i, title in enumerate(NEWS_TITLES):
    nid = 100 + i
    cid = [0, 1, 2, 3][i % 4]
    news.append({"id": nid, "cid": cid, "title": title,
                 "summary": title + "。点击查看详情。",
                 "body": "<p>" + title + "。</p><p>更多内容请关注Corvane盒子的后续推送。</p>",
                 "push": 1 if i % 5 == 0 else 0, "publishafter": 0})
for i, (after, cid, title) in enumerate(LATER_NEWS):
    news.append({"id": 100 + len(NEWS_TITLES) + i, "cid": cid, "title": title,
                 "summary": title + "。详情请点击查看，或到“新闻资讯”页浏览。",
                 "body": "<p>" + title + "。</p>", "push": 1, "publishafter": after})
write_json("news.json", {"news": news})

# --- questions and answers -------------------------------------------------------------------

FAQ_TYPES = [{"name": "全部", "id": 0}, {"name": "安装问题", "id": 1}, {"name": "使用技巧", "id": 2},
             {"name": "账号与云空间", "id": 3}]
FAQ_BASE = [
    (1, "安装时提示缺少运行库怎么办？", "请先安装系统更新，再重新运行安装程序。"),
    (1, "安装目录可以改到D盘吗？", "可以，在安装向导中选择自定义安装并修改目录。"),
    (1, "安装后桌面没有图标？", "打开盒子，在软件页面点击“添加到桌面”。"),
    (2, "如何设置开机自动启动？", "在设置中勾选“开机自动运行”。"),
    (2, "怎样批量整理桌面图标？", "进入编辑模式后拖动图标即可调整顺序。"),
    (2, "软件有新版本时如何更新？", "带有更新标记的图标点击后即可下载新版本。"),
    (3, "注册后收不到激活邮件？", "请检查垃圾邮件箱，或在登录窗口点击重新发送。"),
    (3, "忘记密码怎么办？", "在登录窗口点击“忘记密码”，新密码会发送到邮箱。"),
    (3, "云空间容量是多少？", "每个账号免费提供1GB云空间。"),
    (3, "上传文件失败怎么办？", "请检查网络连接，或确认云空间是否已满。"),
]
# Answers long enough to fill an expanded row.
LONG_ANSWERS = {
    "安装时提示缺少运行库怎么办？":
        "这通常是系统缺少软件运行所需的组件。请按下面的步骤处理：第一步，打开系统更新，安装全部重要更新并重启电脑；"
        "第二步，在盒子的“常用工具”中运行“运行库修复”，等待修复完成；第三步，重新运行安装程序。"
        "如果仍然提示缺少运行库，请记下提示中的文件名，通过“意见反馈”告诉我们，我们会尽快给出解决办法。",
    "上传文件失败怎么办？":
        "上传失败多数与网络或空间有关。请先确认网络连接正常，再在“我的云盘”页查看已用空间是否接近上限；"
        "单个文件超过1GB时请先压缩或分卷。上传过程中请不要关闭盒子，暂停的上传会在下次登录后继续。"
        "若多次失败，请在“意见反馈”中写明文件大小和失败时间，方便我们查找原因。",
}
FAQ_BASE = [(t, q, LONG_ANSWERS.get(q, a)) for t, q, a in FAQ_BASE]
faq = []
fid = 500
for scid in [101, 102, 201, 202, 301]:
    rounds = 3 if scid == 101 else 1  # the first category has several pages
    for r in range(rounds):
        for typeid, q, a in FAQ_BASE:
            fid += 1
            title = q if r == 0 else "%s（%d）" % (q, r + 1)
            faq.append({"id": fid, "scid": scid, "typeid": typeid, "title": title, "summary": a})
write_json("faq.json", {"types": FAQ_TYPES, "items": faq})

# --- accounts and object storage -------------------------------------------------------------


def account(user, password, nickname, userid, activated, qq=""):
    salt = hashlib.sha256(("salt:" + user).encode()).hexdigest()[:16]
    return {"user": user, "nickname": nickname, "salt": salt,
            "passwordSha256": hashlib.sha256((salt + password).encode()).hexdigest(),
            "activated": activated, "userid": userid, "fraction": 120, "maxspace": 1024.0,
            "usedspace": 0.0, "directory": "u%d" % userid, "qqopenid": qq}


write_json("accounts.json", {"accounts": [
    account("demo@example.com", "demo1234", "演示用户", 10001, True, "8F3A9C0D1E2B4A5C6D7E8F9012345678"),
    account("new@example.com", "new12345", "待激活用户", 10002, False),
]})
write_json("oss.json", {"keyId": "QXDEMOKEY0000001", "keySecret": "qxbox-demo-secret-0123456789abcd",
                        "bucket": "qxbox-demo"})
write_json("qq.json", {"openid": "8F3A9C0D1E2B4A5C6D7E8F9012345678", "nickname": "QQ演示用户"})

# --- pushed web package and update configuration ---------------------------------------------

INDEX = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Corvane盒子</title><link rel="stylesheet" href="style.css"></head>
<body><h1>欢迎使用Corvane盒子</h1><ul>
<li>影音播放器8.0正式版上线</li><li>云空间容量升级，免费用户享1GB</li><li>年终促销：正版软件限时五折</li>
</ul></body></html>
"""
zip_folder(os.path.join(FILES, "pushweb", "index.zip"),
           {"index.html": INDEX, "style.css": ("body{margin:4px 10px;font:12px/1.35 sans-serif;background:#f4f8fc;overflow:hidden}"
                         "h1{margin:0 0 2px;font-size:13px;color:#3478f6}ul{margin:0;padding-left:16px}\n")})

RELEASES = [("QXPlayer", "全国", "8.0.3.12", "True"), ("QXGuard", "全国", "6.3.2.20", "True"),
            ("QXWriter", "全国", "3.2.1.15", ""), ("QXPdfReader", "全国", "5.0.3.10", "False")]
lines = ['<?xml version="1.0" encoding="utf-8"?>', "<SoftUpdateConfig>", '  <Group Name="主程序">']
for name, area, ver, mode in RELEASES:
    v = ver.split(".") + ["0"]
    lines.append('    <Release SoftName="%s" Area="%s" Ver1="%s" Ver2="%s" Ver3="%s" Ver4="%s" Ver5="%s" UpdateMode="%s"/>'
                 % (name, area, v[0], v[1], v[2], v[3], v[4], mode))
lines += ["  </Group>", "</SoftUpdateConfig>", ""]
write(os.path.join(FILES, "auto_updata", "SoftUpdateConfigFile.xml"),
      b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8"))
