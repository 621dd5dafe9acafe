<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BenchButton</name>
    <message>
        <source>Bench Test</source>
        <translation>输入测试</translation>
    </message>
    <message>
        <source>Check every input of the wheel: buttons, toggles, paddles, knobs</source>
        <translation>逐一检查方向盘的每个输入：按钮、拨杆开关、拨片、旋钮</translation>
    </message>
</context>
<context>
    <name>BenchPage</name>
    <message>
        <source>seen</source>
        <translation>已检测</translation>
    </message>
    <message>
        <source>stuck: active all along</source>
        <translation>卡住：一直处于触发状态</translation>
    </message>
    <message>
        <source>held since the start: let go</source>
        <translation>开始时已按住：请松开</translation>
    </message>
    <message>
        <source>not yet</source>
        <translation>尚未检测</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>%1 of %2 inputs seen</source>
        <translation>已检测 %1 / %2 个输入</translation>
    </message>
    <message>
        <source>1 input still to work</source>
        <translation>还有 1 个输入待操作</translation>
    </message>
    <message>
        <source>%1 inputs still to work</source>
        <translation>还有 %1 个输入待操作</translation>
    </message>
    <message>
        <source>; %1 stuck: check the switch or its wiring</source>
        <translation>；%1 个卡住：请检查开关或其接线</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未保存：%1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <source>Input Bench Test</source>
        <translation>输入测试</translation>
    </message>
    <message>
        <source>Work every input once: press each button and paddle, move each toggle both ways, turn each knob. An input is ticked when the hub reports it.</source>
        <translation>逐一操作每个输入：按下每个按钮和拨片，把每个拨杆开关拨向两边，转动每个旋钮。设备报告该输入后即打勾。</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Output channel</source>
        <translation>发送通道</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>已检测</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Copy result</source>
        <translation>复制结果</translation>
    </message>
    <message>
        <source>Save result…</source>
        <translation>保存结果…</translation>
    </message>
    <message>
        <source>Complete: every input was seen.</source>
        <translation>完成：所有输入均已检测到。</translation>
    </message>
    <message>
        <source>Waiting for the hub&apos;s status reports.</source>
        <translation>正在等待设备的状态报告。</translation>
    </message>
    <message>
        <source>The result line is on the clipboard.</source>
        <translation>结果已复制到剪贴板。</translation>
    </message>
    <message>
        <source>Save the bench test result</source>
        <translation>保存输入测试结果</translation>
    </message>
    <message>
        <source>up seen, down not yet</source>
        <translation>已检测向上，向下未检测</translation>
    </message>
    <message>
        <source>down seen, up not yet</source>
        <translation>已检测向下，向上未检测</translation>
    </message>
    <message>
        <source>%1 (8 positions)</source>
        <translation>%1（8档）</translation>
    </message>
    <message>
        <source>%1 (analog)</source>
        <translation>%1（模拟）</translation>
    </message>
    <message>
        <source>positions %1</source>
        <translation>档位 %1</translation>
    </message>
    <message>
        <source>No hub connected: the test needs a hub&apos;s status reports.</source>
        <translation>未连接设备：测试需要设备的状态报告。</translation>
    </message>
</context>
<context>
    <name>Cconfirm_form</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Cfirmware_form</name>
    <message>
        <source>The hub is in its updater; %1 gives it firmware %2.</source>
        <translation>设备处于升级模式；%1 将为其安装固件 %2。</translation>
    </message>
    <message>
        <source>The hub runs firmware %1; %2 gives it %3.
Its settings are saved first.</source>
        <translation>设备当前固件为 %1；%2 将其更新为 %3。
更新前先保存设备的设置。</translation>
    </message>
    <message>
        <source>Saving the hub&apos;s settings…</source>
        <translation>正在保存设备的设置…</translation>
    </message>
    <message>
        <source>the hub&apos;s updater holds no settings to read</source>
        <translation>设备的升级模式中没有可读取的设置</translation>
    </message>
    <message>
        <source>the hub did not answer the read of its settings</source>
        <translation>读取设置时设备没有响应</translation>
    </message>
    <message>
        <source>The hub&apos;s settings are saved.</source>
        <translation>设备的设置已保存。</translation>
    </message>
    <message>
        <source>The settings could not be saved first (%1). Update without a backup?</source>
        <translation>无法先保存设置（%1）。不备份就更新吗？</translation>
    </message>
    <message>
        <source>Update Without Backup</source>
        <translation>不备份直接更新</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>New Firmware is required</source>
        <translation>需要新的固件</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Updating</source>
        <translation>正在更新</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Update completed</source>
        <translation>更新完成</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>更新失败</translation>
    </message>
</context>
<context>
    <name>Chome_panel</name>
    <message>
        <source>Talvix is not responsible for any damage caused by improper operaton.</source>
        <translation>如需设置请联系您的ECU电脑技师，由专业人士操作，因非专业操作造成的设备损害概不负责</translation>
    </message>
    <message>
        <source>（This device is only for racing.）</source>
        <translation>（此设备仅用于赛车）</translation>
    </message>
    <message>
        <source>Connect your hub to PC</source>
        <translation>将您的设备成功连接至PC</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>将进入设置</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>The hub cannot be opened</source>
        <translation>无法打开设备</translation>
    </message>
    <message>
        <source>Another program may be using it: close it, then unplug the hub and plug it in again.</source>
        <translation>可能有其他程序正在使用设备：请关闭该程序，然后拔下设备并重新插入。</translation>
    </message>
    <message>
        <source>This user may not open the hub</source>
        <translation>当前用户无权打开设备</translation>
    </message>
    <message>
        <source>The udev rule is installed (%1) but has not reached the hub yet. Unplug the hub and plug it in again; if that does not help, log out and log in again.</source>
        <translation>udev 规则已安装（%1），但尚未作用于设备。请拔下设备并重新插入；如仍无效，请注销后重新登录。</translation>
    </message>
    <message>
        <source>The udev rule that gives the hub to the user at this computer is not installed. Run this command in a terminal, then unplug the hub and plug it in again:</source>
        <translation>尚未安装让本机用户使用设备的 udev 规则。请在终端中运行以下命令，然后拔下设备并重新插入：</translation>
    </message>
    <message>
        <source>This session is remote or has no seat, and the udev rule only reaches the user at the computer itself. This command gives the hub to the group plugdev and adds you to it; run it, log out and log in again, then plug the hub in again:</source>
        <translation>当前为远程会话或无本地座席，udev 规则只对坐在本机前的用户生效。以下命令把设备交给 plugdev 组并将您加入该组；运行后请注销并重新登录，再重新插入设备：</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1。</translation>
    </message>
    <message>
        <source>The hub does not answer. Unplug it and plug it in again.</source>
        <translation>设备没有响应。请拔下设备后重新插入。</translation>
    </message>
    <message>
        <source>The hub does not answer: its live values have stopped. Unplug it and plug it in again.</source>
        <translation>设备没有响应：实时数值已停止更新。请拔下设备后重新插入。</translation>
    </message>
</context>
<context>
    <name>Clock_panel</name>
    <message>
        <source>Wheel Settings</source>
        <translation>方向盘设置</translation>
    </message>
    <message>
        <source>Button lock state after power-up</source>
        <translation>上电后按钮的锁定状态</translation>
    </message>
    <message>
        <source>Reset: buttons in lock mode start released</source>
        <translation>复位：锁定模式的按钮上电后为松开状态</translation>
    </message>
    <message>
        <source>Keep: buttons in lock mode keep the state they had</source>
        <translation>保持：锁定模式的按钮保持断电前的状态</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>界面语言</translation>
    </message>
</context>
<context>
    <name>Cmotec_hub</name>
    <message>
        <source>Switch to General?</source>
        <translation>切换至通用模式？</translation>
    </message>
    <message>
        <source>The hub&apos;s CAN protocol changes at once from the MOTEC data stream to the general protocol: the hub stops exchanging the data stream with the MOTEC M1 ECU.</source>
        <translation>设备的 CAN 协议将立即从 MOTEC 数据流切换为通用协议：设备将停止与 MOTEC M1 ECU 交换数据流。</translation>
    </message>
    <message>
        <source>Switch to General</source>
        <translation>切换至通用模式</translation>
    </message>
    <message>
        <source>Switch to MOTEC?</source>
        <translation>切换至 MOTEC 模式？</translation>
    </message>
    <message>
        <source>The hub&apos;s CAN protocol changes at once from the general protocol to the MOTEC data stream: the hub then exchanges the data stream with a MOTEC M1 ECU, sending on CAN&#xa0;ID&#xa0;%1.</source>
        <translation>设备的 CAN 协议将立即从通用协议切换为 MOTEC 数据流：设备随后与 MOTEC M1 ECU 交换数据流，发送 CAN&#xa0;ID 为 %1。</translation>
    </message>
    <message>
        <source>Switch to MOTEC</source>
        <translation>切换至 MOTEC 模式</translation>
    </message>
</context>
<context>
    <name>Cname_panel</name>
    <message>
        <source>The hub&apos;s code page (%1) cannot hold %2.</source>
        <translation>设备的代码页（%1）无法保存 %2。</translation>
    </message>
    <message>
        <source>The hub keeps %1 bytes of a name: &quot;%2&quot; at the end is cut off.</source>
        <translation>设备的名称最多保存 %1 个字节：末尾的“%2”会被截掉。</translation>
    </message>
    <message>
        <source>Stored as &quot;%1&quot;.</source>
        <translation>将保存为“%1”。</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; becomes &quot;%3&quot;</source>
        <translation>%1“%2”将变为“%3”</translation>
    </message>
    <message>
        <source>The hub stores names in code page %1, which cannot hold %2 as typed:

%3

Store the names as the hub will keep them?</source>
        <translation>设备以代码页 %1 保存名称，无法按输入的样子保存%2：

%3

按设备能保存的样子保存这些名称吗？</translation>
    </message>
    <message>
        <source>this name</source>
        <translation>这个名称</translation>
    </message>
    <message>
        <source>these names</source>
        <translation>这些名称</translation>
    </message>
    <message>
        <source>Names lose characters</source>
        <translation>名称会丢失字符</translation>
    </message>
    <message>
        <source>Store Anyway</source>
        <translation>仍然保存</translation>
    </message>
</context>
<context>
    <name>Cprofile_form</name>
    <message>
        <source>Settings to restore</source>
        <translation>要恢复的设置</translation>
    </message>
    <message>
        <source>Only the checked settings are written. Space checks or unchecks the line or group under the cursor.</source>
        <translation>只写入勾选的设置。空格键勾选或取消光标所在的行或组。</translation>
    </message>
    <message>
        <source>Inputs and their LEDs</source>
        <translation>输入及其 LED</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Power-up lock</source>
        <translation>上电锁定状态</translation>
    </message>
    <message>
        <source>CAN and MoTeC</source>
        <translation>CAN 与 MoTeC</translation>
    </message>
    <message>
        <source>RPM map</source>
        <translation>转速灯图</translation>
    </message>
    <message>
        <source>RPM steps and shift level</source>
        <translation>转速分档与换挡提示</translation>
    </message>
    <message>
        <source>Names</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Nothing is checked, so there is nothing to restore. Check the settings the hub should take from the profile.</source>
        <translation>没有勾选任何设置，因此没有可恢复的内容。请勾选设备应从配置文件中取用的设置。</translation>
    </message>
    <message>
        <source>%1 of the %2 settings that differ are checked: only those are sent, then the hub is read back to check. The others stay as the hub holds them.</source>
        <translation>%2 项不同的设置中已勾选 %1 项：只发送这些设置，然后回读设备进行核对。其余设置保持设备现有的值。</translation>
    </message>
    <message>
        <source>%1 — saved %2 by studio %3 from a hub on firmware %4</source>
        <translation>%1 — 由软件 %3 于 %2 从固件为 %4 的设备保存</translation>
    </message>
    <message>
        <source>, user &quot;%1&quot;</source>
        <translation>，用户“%1”</translation>
    </message>
    <message>
        <source>The hub already holds every setting of this profile; there is nothing to write.</source>
        <translation>设备已包含此配置文件的全部设置，无需写入。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>%1 %2 from the hub. Restoring sends only %3 to the hub, then reads it back to check. The user name, distributor, factory date and car number are never written.</source>
        <translation>有 %1 项%2。恢复时只把%3发送到设备，然后读回检查。用户名、经销商、出厂日期和车号永远不会被写入。</translation>
    </message>
    <message>
        <source>setting differs</source>
        <translation>设置与设备不同</translation>
    </message>
    <message>
        <source>settings differ</source>
        <translation>设置与设备不同</translation>
    </message>
    <message>
        <source>it</source>
        <translation>该项</translation>
    </message>
    <message>
        <source>these</source>
        <translation>这些项</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Writing 0 of %1 commands to the hub…</source>
        <translation>正在向设备写入命令：0 / %1…</translation>
    </message>
    <message>
        <source>Reading the hub back to check…</source>
        <translation>正在读回设备进行检查…</translation>
    </message>
    <message>
        <source>Writing %1 of %2 commands to the hub…</source>
        <translation>正在向设备写入命令：%1 / %2…</translation>
    </message>
    <message>
        <source>This profile was %1.</source>
        <translation>此配置文件%1。</translation>
    </message>
    <message>
        <source>Restore anyway</source>
        <translation>仍然恢复</translation>
    </message>
    <message>
        <source>What the hub holds could not be saved first (%1), so this restore could not be undone. Nothing was written.</source>
        <translation>无法先保存集线器当前的设置（%1），因此这次恢复将无法撤销。未写入任何内容。</translation>
    </message>
    <message>
        <source>Restore Without Backup</source>
        <translation>不备份直接恢复</translation>
    </message>
    <message>
        <source>The file holds a value the pages would correct (in amber below). Restoring writes it corrected.</source>
        <translation>文件中有一个值会被页面更正（下方琥珀色）。恢复时写入更正后的值。</translation>
    </message>
    <message>
        <source>The file holds %1 values the pages would correct (in amber below). Restoring writes them corrected.</source>
        <translation>文件中有 %1 个值会被页面更正（下方琥珀色）。恢复时写入更正后的值。</translation>
    </message>
    <message>
        <source>%1 (the file holds %2: %3)</source>
        <translation>%1（文件中为 %2：%3）</translation>
    </message>
    <message>
        <source>%1 (%2 of them corrected: %3)</source>
        <translation>%1（其中 %2 个已更正：%3）</translation>
    </message>
    <message>
        <source>Restore Corrected</source>
        <translation>更正后恢复</translation>
    </message>
</context>
<context>
    <name>Cprofile_panel</name>
    <message>
        <source>After the firmware update</source>
        <translation>固件更新之后</translation>
    </message>
    <message>
        <source>The backup taken before the update, %1, cannot be read, so the settings cannot be put back; nothing was written:</source>
        <translation>无法读取更新前的备份 %1，因此无法恢复设置；未写入任何内容：</translation>
    </message>
    <message>
        <source>The backup taken before the firmware update</source>
        <translation>固件更新前的备份</translation>
    </message>
    <message>
        <source>Import profile…</source>
        <translation>导入配置…</translation>
    </message>
    <message>
        <source>Export profile…</source>
        <translation>导出配置…</translation>
    </message>
    <message>
        <source>No hub is connected. Connect the hub and try again.</source>
        <translation>没有连接设备。请连接设备后重试。</translation>
    </message>
    <message>
        <source>The hub runs firmware %1; profiles need %2.</source>
        <translation>设备固件为 %1；配置文件需要 %2。</translation>
    </message>
    <message>
        <source>The hub&apos;s settings are still being read. Try again in a moment.</source>
        <translation>仍在读取设备设置，请稍后重试。</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <source>The profile was not saved: %1.</source>
        <translation>配置文件未保存：%1。</translation>
    </message>
    <message>
        <source>Saved the hub&apos;s settings to %1.</source>
        <translation>已将设备设置保存到 %1。</translation>
    </message>
    <message>
        <source> The hub holds values the studio shows corrected; the profile has them as shown:</source>
        <translation> 设备中有些值软件会修正后显示；配置文件按显示的值保存：</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>导入配置</translation>
    </message>
    <message>
        <source>%1 is not a profile this studio can restore; nothing was written:</source>
        <translation>%1 不是本软件能恢复的配置文件；未写入任何内容：</translation>
    </message>
    <message>
        <source>Restore Anyway</source>
        <translation>仍然恢复</translation>
    </message>
    <message>
        <source>Undo last restore</source>
        <translation>撤销上次恢复</translation>
    </message>
    <message>
        <source>There is no backup of this hub to go back to.</source>
        <translation>这个集线器没有可以返回的备份。</translation>
    </message>
    <message>
        <source>The backup %1 cannot be read; nothing was written:</source>
        <translation>无法读取备份 %1；未写入任何内容：</translation>
    </message>
    <message>
        <source>The backup of %1</source>
        <translation>%1 的备份</translation>
    </message>
</context>
<context>
    <name>Crpm_panel</name>
    <message>
        <source>RPM Light Map Setting</source>
        <translation>转速灯map设置</translation>
    </message>
    <message>
        <source>RPM</source>
        <translation>转速/RPM</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>灯光/LED</translation>
    </message>
    <message>
        <source>Shift Indicator</source>
        <translation>换挡提示</translation>
    </message>
    <message>
        <source>RPM Table LED Setting</source>
        <translation>MAP表格灯光</translation>
    </message>
    <message>
        <source>Clear Configuration</source>
        <translation>清空配置</translation>
    </message>
    <message>
        <source>Restore to Previous Settings</source>
        <translation>恢复到修改前</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成编辑</translation>
    </message>
</context>
<context>
    <name>Csetting_panel</name>
    <message>
        <source>User ID:</source>
        <translation>用户ID：</translation>
    </message>
    <message>
        <source>User ID: %1</source>
        <translation>用户ID：%1</translation>
    </message>
    <message>
        <source>The help page is missing. It belongs at:
%1
Reinstall the studio to restore it.</source>
        <translation>缺少帮助文档，它应位于：
%1
请重新安装软件以恢复。</translation>
    </message>
    <message>
        <source>The help page could not be opened:
%1
No program is set up to show web pages.</source>
        <translation>无法打开帮助文档：
%1
系统中没有设置用于显示网页的程序。</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助文档</translation>
    </message>
</context>
<context>
    <name>HubPicker</name>
    <message>
        <source>Hub: </source>
        <translation>集线器：</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>已拔出</translation>
    </message>
    <message>
        <source>Choose a hub</source>
        <translation>选择集线器</translation>
    </message>
    <message>
        <source>Waiting for %1</source>
        <translation>正在等待 %1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>已打开</translation>
    </message>
    <message>
        <source>Unplugged</source>
        <translation>已拔出</translation>
    </message>
</context>
<context>
    <name>Kelvane</name>
    <message>
        <source>the hub went away</source>
        <translation>设备已断开</translation>
    </message>
    <message>
        <source>the backup is not in the data folder</source>
        <translation>数据文件夹中找不到该备份</translation>
    </message>
    <message>
        <source>Opening %1…</source>
        <translation>正在打开 %1…</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Switch without a backup?</source>
        <translation>不备份就切换？</translation>
    </message>
    <message>
        <source>What the hub holds could not be saved first (%1), so this switch could not be undone. Switch anyway?</source>
        <translation>无法先保存集线器当前的设置（%1），因此这次切换将无法撤销。仍然切换？</translation>
    </message>
    <message>
        <source>Switch Anyway</source>
        <translation>仍然切换</translation>
    </message>
</context>
<context>
    <name>PlanWords</name>
    <message>
        <source>Push button %1</source>
        <translation>按钮 %1</translation>
    </message>
    <message>
        <source>Toggle switch %1</source>
        <translation>拨杆开关 %1</translation>
    </message>
    <message>
        <source>Trigger LED %1</source>
        <translation>触发 LED %1</translation>
    </message>
    <message>
        <source>Left paddle</source>
        <translation>左拨片</translation>
    </message>
    <message>
        <source>Right paddle</source>
        <translation>右拨片</translation>
    </message>
    <message>
        <source>Left knob</source>
        <translation>左旋钮</translation>
    </message>
    <message>
        <source>Right knob</source>
        <translation>右旋钮</translation>
    </message>
    <message>
        <source>output channel</source>
        <translation>发送通道</translation>
    </message>
    <message>
        <source>input channel</source>
        <translation>输入通道</translation>
    </message>
    <message>
        <source>hold mode</source>
        <translation>保持模式</translation>
    </message>
    <message>
        <source>reaction effect</source>
        <translation>响应效果</translation>
    </message>
    <message>
        <source>up output channel</source>
        <translation>上拨发送通道</translation>
    </message>
    <message>
        <source>down output channel</source>
        <translation>下拨发送通道</translation>
    </message>
    <message>
        <source>output mode</source>
        <translation>发送模式</translation>
    </message>
    <message>
        <source>lighting colour</source>
        <translation>常亮颜色</translation>
    </message>
    <message>
        <source>trigger colour</source>
        <translation>触发颜色</translation>
    </message>
    <message>
        <source>LED brightness</source>
        <translation>LED 亮度</translation>
    </message>
    <message>
        <source>Button brightness</source>
        <translation>按钮亮度</translation>
    </message>
    <message>
        <source>Power-up lock state</source>
        <translation>上电锁定状态</translation>
    </message>
    <message>
        <source>CAN bit rate</source>
        <translation>CAN比特率</translation>
    </message>
    <message>
        <source>Protocol mode</source>
        <translation>协议模式</translation>
    </message>
    <message>
        <source>MoTeC CAN ID</source>
        <translation>MoTeC CAN ID</translation>
    </message>
    <message>
        <source>RPM map</source>
        <translation>转速灯图</translation>
    </message>
    <message>
        <source>RPM step</source>
        <translation>转速分档</translation>
    </message>
    <message>
        <source>Shift indicator</source>
        <translation>换挡提示</translation>
    </message>
    <message>
        <source>Name %1</source>
        <translation>名称 %1</translation>
    </message>
</context>
<context>
    <name>ProfileSession</name>
    <message>
        <source>New profile</source>
        <translation>新建配置</translation>
    </message>
    <message>
        <source>Open profile…</source>
        <translation>打开配置…</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Open profile</source>
        <translation>打开配置</translation>
    </message>
    <message>
        <source>%1 is not a profile this studio can open; nothing was opened:</source>
        <translation>%1 不是本软件能打开的配置文件；未打开任何内容：</translation>
    </message>
    <message>
        <source>Save profile as</source>
        <translation>配置另存为</translation>
    </message>
    <message>
        <source>Save profile</source>
        <translation>保存配置</translation>
    </message>
    <message>
        <source>The profile was not saved: %1.</source>
        <translation>配置文件未保存：%1。</translation>
    </message>
    <message>
        <source>New profile (not saved yet)</source>
        <translation>新配置（尚未保存）</translation>
    </message>
    <message>
        <source> · unsaved changes</source>
        <translation> · 有未保存的修改</translation>
    </message>
    <message>
        <source>The new profile</source>
        <translation>新配置</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>未保存的修改</translation>
    </message>
    <message>
        <source>%1 has changes that are not saved. Save them before closing?</source>
        <translation>%1 有尚未保存的修改。关闭前要保存吗？</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>不保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>a new profile</source>
        <translation>一个新配置</translation>
    </message>
    <message>
        <source>A hub is plugged in</source>
        <translation>已插入设备</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Restore…</source>
        <translation>恢复…</translation>
    </message>
    <message>
        <source>The hub could not be opened. %1</source>
        <translation>无法打开设备。%1</translation>
    </message>
    <message>
        <source>The hub did not answer every read; nothing was compared or written.</source>
        <translation>设备没有应答全部读取；未进行比较或写入。</translation>
    </message>
    <message>
        <source>Compare with the hub</source>
        <translation>与设备比较</translation>
    </message>
    <message>
        <source>Restore onto the hub</source>
        <translation>恢复到设备</translation>
    </message>
    <message>
        <source>The hub holds the settings of %1.</source>
        <translation>设备中的设置与 %1 相同。</translation>
    </message>
    <message>
        <source>Restore anyway</source>
        <translation>仍然恢复</translation>
    </message>
    <message>
        <source>%1 settings differ between %2 and the hub; a restore of the file would change them so:</source>
        <translation>%2 与设备之间有 %1 项设置不同；用文件恢复将这样修改设备：</translation>
    </message>
</context>
<context>
    <name>RpmPreview</name>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Preview sweep</source>
        <translation>预览扫转速</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>Sweep: %1 s up and down</source>
        <translation>扫转速：上下各 %1 秒</translation>
    </message>
    <message>
        <source>Hold a speed (drag, or − and +)</source>
        <translation>固定转速（拖动，或点 − 和 +）</translation>
    </message>
    <message>
        <source>Live: waiting for the hub&apos;s engine speed</source>
        <translation>实时：正在等待设备的引擎转速</translation>
    </message>
    <message>
        <source>0 rpm</source>
        <translation>0 rpm</translation>
    </message>
    <message>
        <source>%1 rpm</source>
        <translation>%1 rpm</translation>
    </message>
    <message>
        <source>Below the bottom step (%1 rpm): all dark</source>
        <translation>低于最低一档（%1 rpm）：全部熄灭</translation>
    </message>
    <message>
        <source>The %1 rpm row</source>
        <translation>%1 rpm 这一行</translation>
    </message>
    <message>
        <source>, flashing: the shift row is reached</source>
        <translation>，闪烁：已到换挡行</translation>
    </message>
    <message>
        <source>Assumed: a row lights from its RPM up; from the shift row up the lights flash.</source>
        <translation>假定：转速达到某行的 RPM 起该行点亮；从换挡行起灯光闪烁。</translation>
    </message>
</context>
<context>
    <name>accessible</name>
    <message>
        <source>H %1, S %2, V %3</source>
        <translation>色相 %1，饱和度 %2，亮度 %3</translation>
    </message>
    <message>
        <source>Left paddle&apos;s output channel</source>
        <translation>左拨片输出通道</translation>
    </message>
    <message>
        <source>Right paddle&apos;s output channel</source>
        <translation>右拨片输出通道</translation>
    </message>
    <message>
        <source>Output channel</source>
        <translation>输出通道</translation>
    </message>
    <message>
        <source>Up position&apos;s output channel</source>
        <translation>上拨位输出通道</translation>
    </message>
    <message>
        <source>Down position&apos;s output channel</source>
        <translation>下拨位输出通道</translation>
    </message>
    <message>
        <source>Reaction&apos;s input channel</source>
        <translation>功能反馈灯光输入通道</translation>
    </message>
    <message>
        <source>Colour slot %1</source>
        <translation>颜色槽 %1</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>RPM light map</source>
        <translation>转速灯图</translation>
    </message>
    <message>
        <source>Row %1, light %2</source>
        <translation>第 %1 行，第 %2 灯</translation>
    </message>
    <message>
        <source>RPM of row %1</source>
        <translation>第 %1 行的 RPM</translation>
    </message>
    <message>
        <source>RPM steps</source>
        <translation>RPM 档位</translation>
    </message>
    <message>
        <source>Shift indicator row</source>
        <translation>换挡提示所在行</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>functions</name>
    <message>
        <source>Launch Control Enabled</source>
        <translation>起步控制启用</translation>
    </message>
    <message>
        <source>Coming Soon 1</source>
        <translation>即将推出 1</translation>
    </message>
    <message>
        <source>Coming Soon 2</source>
        <translation>即将推出 2</translation>
    </message>
    <message>
        <source>Coming Soon 3</source>
        <translation>即将推出 3</translation>
    </message>
    <message>
        <source>Fuel Pressure Alert</source>
        <translation>燃油压力报警</translation>
    </message>
    <message>
        <source>Crankcase Pressure Alert</source>
        <translation>曲轴箱压力报警</translation>
    </message>
    <message>
        <source>Knock Alert</source>
        <translation>爆震报警</translation>
    </message>
    <message>
        <source>Oil Pressure Alert</source>
        <translation>机油压力报警</translation>
    </message>
    <message>
        <source>Oil Temp Alert</source>
        <translation>机油温度报警</translation>
    </message>
    <message>
        <source>Engine Speed Alert</source>
        <translation>引擎速度报警</translation>
    </message>
    <message>
        <source>Coolant Pressure Alert</source>
        <translation>冷却液压力报警</translation>
    </message>
    <message>
        <source>Coolant Temp Alert</source>
        <translation>冷却液温度报警</translation>
    </message>
    <message>
        <source>Fuel Pump Status On</source>
        <translation>燃油泵开启</translation>
    </message>
    <message>
        <source>Fuel Pump Status Off</source>
        <translation>燃油泵关闭</translation>
    </message>
    <message>
        <source>Fuel Pump Status Prime</source>
        <translation>燃油泵预供油</translation>
    </message>
    <message>
        <source>Fuel Pump Status Hold</source>
        <translation>燃油泵保持</translation>
    </message>
    <message>
        <source>Fuel Pump Status Test</source>
        <translation>燃油泵测试</translation>
    </message>
    <message>
        <source>Coming Soon 4</source>
        <translation>即将推出 4</translation>
    </message>
    <message>
        <source>Anti Lag Armed</source>
        <translation>防滞后待命</translation>
    </message>
    <message>
        <source>Anti Lag Enabled</source>
        <translation>防滞后启用</translation>
    </message>
    <message>
        <source>Reverse Gear</source>
        <translation>倒车档</translation>
    </message>
    <message>
        <source>Neutral Gear</source>
        <translation>空挡</translation>
    </message>
    <message>
        <source>1st Gear</source>
        <translation>1挡</translation>
    </message>
    <message>
        <source>2nd Gear</source>
        <translation>2挡</translation>
    </message>
    <message>
        <source>3rd Gear</source>
        <translation>3挡</translation>
    </message>
    <message>
        <source>4th Gear</source>
        <translation>4挡</translation>
    </message>
    <message>
        <source>5th Gear</source>
        <translation>5挡</translation>
    </message>
    <message>
        <source>6th Gear</source>
        <translation>6挡</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>texts</name>
    <message>
        <source>Keep the current colour here (right click: Add)</source>
        <translation>保存当前颜色到此处（右键：添加）</translation>
    </message>
    <message>
        <source>Use this colour (right click: Delete)</source>
        <translation>使用此颜色（右键：删除）</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>照明灯光</translation>
    </message>
    <message>
        <source>Trigger Reaction</source>
        <translation>功能反馈灯光</translation>
    </message>
    <message>
        <source>On</source>
        <translation>常亮</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>闪烁</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Paddle Shifters Setting</source>
        <translation>当前按钮设置</translation>
    </message>
    <message>
        <source>Mapping Functions</source>
        <translation>功能选择</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Selected Button Setting</source>
        <translation>当前按钮设置</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>单击模式</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>锁定模式</translation>
    </message>
    <message>
        <source>Selected Toggle Switch Setting</source>
        <translation>当前按钮设置</translation>
    </message>
    <message>
        <source>Trigger Reaction LED Setting</source>
        <translation>功能反馈灯设置</translation>
    </message>
    <message>
        <source>Knob Setting</source>
        <translation>旋钮设置</translation>
    </message>
    <message>
        <source>Output Mode</source>
        <translation>输出模式</translation>
    </message>
    <message>
        <source>AN</source>
        <translation>0-5V AN输出</translation>
    </message>
    <message>
        <source>8 Position Switch</source>
        <translation>8位置开关</translation>
    </message>
    <message>
        <source>Edit Label Here</source>
        <translation>在此编辑名称</translation>
    </message>
    <message>
        <source>Button Output Channel</source>
        <translation>按钮发送通道</translation>
    </message>
    <message>
        <source>Knob Output Channel</source>
        <translation>旋钮发送通道</translation>
    </message>
    <message>
        <source>Input Channel</source>
        <translation>输入通道</translation>
    </message>
    <message>
        <source>AN Output</source>
        <translation>AN输出</translation>
    </message>
    <message>
        <source>8 Position Switch Output</source>
        <translation>8档位开关输出</translation>
    </message>
    <message>
        <source>Clear Configuration</source>
        <translation>清空配置</translation>
    </message>
    <message>
        <source>Restore to Previous Settings</source>
        <translation>恢复到修改前</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成编辑</translation>
    </message>
    <message>
        <source>CAN BUS</source>
        <translation>CAN总线设置</translation>
    </message>
    <message>
        <source>Button Status</source>
        <translation>按钮状态</translation>
    </message>
    <message>
        <source>Info Status</source>
        <translation>接收状态</translation>
    </message>
    <message>
        <source>LED Brightness</source>
        <translation>LED功能灯亮度</translation>
    </message>
    <message>
        <source>Button Brightness</source>
        <translation>按钮灯光亮度</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>Edit Function Menu</source>
        <translation>编辑功能菜单</translation>
    </message>
    <message>
        <source>CAN bit rate</source>
        <translation>CAN比特率</translation>
    </message>
    <message>
        <source>Left Knob</source>
        <translation>左侧旋钮</translation>
    </message>
    <message>
        <source>Right Knob</source>
        <translation>右侧旋钮</translation>
    </message>
    <message>
        <source>Fuel Pressure</source>
        <translation>燃油压力</translation>
    </message>
    <message>
        <source>Crankcase Pressure</source>
        <translation>曲轴箱压力</translation>
    </message>
    <message>
        <source>Knock</source>
        <translation>爆震</translation>
    </message>
    <message>
        <source>Oil Pressure</source>
        <translation>机油压力</translation>
    </message>
    <message>
        <source>Oil Temp</source>
        <translation>机油温度</translation>
    </message>
    <message>
        <source>Engine Speed</source>
        <translation>引擎速度</translation>
    </message>
    <message>
        <source>Coolant Pressure</source>
        <translation>冷却液压力</translation>
    </message>
    <message>
        <source>Coolant Temp</source>
        <translation>冷却液温度</translation>
    </message>
    <message>
        <source>Fuel Pump Status</source>
        <translation>燃油泵状态</translation>
    </message>
    <message>
        <source>Anti Lag</source>
        <translation>防滞后</translation>
    </message>
    <message>
        <source>Launch Control</source>
        <translation>起步控制</translation>
    </message>
    <message>
        <source>Gear</source>
        <translation>挡位</translation>
    </message>
    <message>
        <source>MOTEC CAN Data Steam Setting</source>
        <translation>MOTEC CAN 数据流设置</translation>
    </message>
    <message>
        <source>MOTEC ECU Model</source>
        <translation>MOTEC ECU 型号/协议</translation>
    </message>
    <message>
        <source>Sending CAN ID(decimal)</source>
        <translation>发送 CAN ID (10进制)</translation>
    </message>
    <message>
        <source>CAN Reception Status</source>
        <translation>CAN接收信息状态</translation>
    </message>
    <message>
        <source>     Enable</source>
        <translation>     开启</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>Reverse Gear</source>
        <translation>倒车档</translation>
    </message>
    <message>
        <source>Neutral Gear</source>
        <translation>空挡</translation>
    </message>
    <message>
        <source>1st Gear</source>
        <translation>1挡</translation>
    </message>
    <message>
        <source>2nd Gear</source>
        <translation>2挡</translation>
    </message>
    <message>
        <source>3rd Gear</source>
        <translation>3挡</translation>
    </message>
    <message>
        <source>4th Gear</source>
        <translation>4挡</translation>
    </message>
    <message>
        <source>5th Gear</source>
        <translation>5挡</translation>
    </message>
    <message>
        <source>6th Gear</source>
        <translation>6挡</translation>
    </message>
    <message>
        <source>M1 Series</source>
        <translation>M1 系列</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>未启用</translation>
    </message>
    <message>
        <source>MOTEC Data Stream Setting</source>
        <translation>MOTEC CAN 数据流设置</translation>
    </message>
    <message>
        <source>Current Protocol Type:</source>
        <translation>当前can协议模式: </translation>
    </message>
    <message>
        <source>Switch to</source>
        <translation>切换至</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用模式</translation>
    </message>
    <message>
        <source>MOTEC</source>
        <translation>MOTEC模式</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Wheel Settings</source>
        <translation>方向盘设置</translation>
    </message>
    <message>
        <source>Dimmer</source>
        <translation>降低亮度</translation>
    </message>
    <message>
        <source>Brighter</source>
        <translation>提高亮度</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>LED on or off</source>
        <translation>LED开关</translation>
    </message>
    <message>
        <source>Selected lights on or off</source>
        <translation>所选灯光开关</translation>
    </message>
    <message>
        <source>Push Button 1</source>
        <translation>按钮 1</translation>
    </message>
    <message>
        <source>Push Button 2</source>
        <translation>按钮 2</translation>
    </message>
    <message>
        <source>Push Button 3</source>
        <translation>按钮 3</translation>
    </message>
    <message>
        <source>Push Button 4</source>
        <translation>按钮 4</translation>
    </message>
    <message>
        <source>Push Button 5</source>
        <translation>按钮 5</translation>
    </message>
    <message>
        <source>Push Button 6</source>
        <translation>按钮 6</translation>
    </message>
    <message>
        <source>Toggle Switch 1</source>
        <translation>拨杆开关 1</translation>
    </message>
    <message>
        <source>Toggle Switch 2</source>
        <translation>拨杆开关 2</translation>
    </message>
    <message>
        <source>Left Paddle Shifter</source>
        <translation>左拨片</translation>
    </message>
    <message>
        <source>Right Paddle Shifter</source>
        <translation>右拨片</translation>
    </message>
    <message>
        <source>Trigger Reaction LED 1</source>
        <translation>功能反馈灯 1</translation>
    </message>
    <message>
        <source>Trigger Reaction LED 2</source>
        <translation>功能反馈灯 2</translation>
    </message>
    <message>
        <source>Trigger Reaction LED 3</source>
        <translation>功能反馈灯 3</translation>
    </message>
    <message>
        <source>Trigger Reaction LED 4</source>
        <translation>功能反馈灯 4</translation>
    </message>
    <message>
        <source>RPM Light Map</source>
        <translation>转速灯</translation>
    </message>
    <message>
        <source>Drag to a row to set the shift indicator; a short click switches it off or on</source>
        <translation>拖动到一行设置换挡提示；短按可关闭或打开</translation>
    </message>
    <message>
        <source>     On</source>
        <translation>     开启</translation>
    </message>
    <message>
        <source>     Off</source>
        <translation>     关闭</translation>
    </message>
    <message>
        <source>     Prime</source>
        <translation>     预供油</translation>
    </message>
    <message>
        <source>     Hold</source>
        <translation>     保持</translation>
    </message>
    <message>
        <source>     Test</source>
        <translation>     测试</translation>
    </message>
    <message>
        <source>     Armed</source>
        <translation>     待命</translation>
    </message>
</context>
</TS>
