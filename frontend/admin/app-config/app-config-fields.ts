// The form fields of the launcher configuration, in display order. The "Hub
// Game" switch (tavrinEnabled) has a card of its own above them.
import {
  Download,
  Eye,
  FileCog,
  Folder,
  FolderCog,
  Gamepad2,
  Globe,
  KeyRound,
  Lightbulb,
  Monitor,
  MonitorSmartphone,
  PanelTop,
  Server,
  ShieldCheck,
  type LucideIcon,
} from 'lucide-react';

import type { LauncherConfig } from '../../shared/contract/launcher-config';

export type FieldInput = 'text' | 'password' | 'textarea' | 'switch';

export interface ConfigField {
  key: keyof LauncherConfig;
  label: string;
  input: FieldInput;
  placeholder?: string;
  description: string;
  icon: LucideIcon;
  /** For switches: the text beside it when on and when off. */
  switchText?: { on: string; off: string };
  /** Spans both columns of the form. */
  wide?: boolean;
}

/** The launcher's built-in API base, named in the API field's description. */
export const BUILT_IN_API_BASE = 'http://127.0.0.1:8080/api';

export const HUB_GAME = {
  key: 'tavrinEnabled',
  title: 'Hub Game',
  on: 'Đang bật Hub Game',
  off: 'Đang tắt Hub Game',
  description: 'Bật để tab Games hiện các block game. Tắt thì tab Games mở thẳng nội dung game đầu tiên.',
} as const;

const DRIVE_EXAMPLE = 'https://drive.google.com/file/d/1AbCdEfGhIjKlMnOpQrStUvWxYz/view?usp=drivesdk';

export const CONFIG_FIELDS: readonly ConfigField[] = [
  {
    key: 'apiBaseUrl',
    label: 'API Base URL',
    input: 'text',
    placeholder: 'http://192.168.1.10:8080/api',
    description: `URL API sẽ ghi vào update.ini. Nếu không có update.ini, client mặc định dùng ${BUILT_IN_API_BASE}.`,
    icon: Server,
    wide: true,
  },
  {
    key: 'appTitle',
    label: 'Tên cửa sổ phần mềm',
    input: 'text',
    placeholder: 'Tavrin',
    description: 'Tên hiển thị trên title bar của cửa sổ Electron. Mặc định là Tavrin nếu server chưa có cấu hình.',
    icon: PanelTop,
  },
  {
    key: 'appTrayTitle',
    label: 'Tên trên thanh bar/tray',
    input: 'text',
    placeholder: 'Tavrin',
    description: 'Tên tooltip hiển thị ở tray/taskbar của phần mềm.',
    icon: MonitorSmartphone,
  },
  {
    key: 'gameDownloadUrl',
    label: 'URL tải Game Full',
    input: 'text',
    placeholder: DRIVE_EXAMPLE,
    description:
      'Link Google Drive, CDN, hoặc direct URL tới bộ cài full (.zip/.rar). Hỗ trợ Google Drive với file lớn.',
    icon: Download,
  },
  {
    key: 'gamePatchDownloadUrl',
    label: 'URL tải Patch',
    input: 'text',
    placeholder: DRIVE_EXAMPLE,
    description: 'Link tải patch/update dạng archive (.zip/.rar). App sẽ tải, giải nén vào thư mục game và xóa file nén.',
    icon: Download,
  },
  {
    key: 'showDownloadOptions',
    label: 'Hiện mục Download',
    input: 'switch',
    switchText: { on: 'Đang hiện mục Download', off: 'Đang ẩn mục Download' },
    description: 'Bật để hiện block Tải Full/Tải Patch trên trang Vào Game. Tắt nếu chỉ muốn user dùng flow autoupdate.',
    icon: Eye,
  },
  {
    key: 'gameExtractPassword',
    label: 'Mật khẩu giải nén',
    input: 'password',
    placeholder: 'Bỏ trống nếu file nén không có mật khẩu',
    description: 'Dùng chung cho URL tải Game và URL tải Patch. Nếu để trống, app giải nén không dùng mật khẩu.',
    icon: KeyRound,
  },
  {
    key: 'gameUpdateHost',
    label: 'Update Host',
    input: 'text',
    placeholder: 'https://update.tenmien-cua-ban.vn/files',
    description: 'Host cho danh sách update (list.pak) và file cập nhật. Bỏ trống nếu không dùng auto-update.',
    icon: Globe,
  },
  {
    key: 'gameUpdateHashFiles',
    label: 'File cần check hash',
    input: 'textarea',
    placeholder: 'data/abc.pak\ndata/bcs.pak\nlog/test.log',
    description:
      'Mỗi dòng một file trong list.pak. File ngoài danh sách chỉ cần tồn tại; file trong danh sách sẽ kiểm tra SHA256 mỗi lần check update.',
    icon: ShieldCheck,
  },
  {
    key: 'gameExeName',
    label: 'Tên file Game',
    input: 'text',
    placeholder: 'game.exe',
    description: 'Tên file exe chính của game (mặc định: game.exe)',
    icon: Gamepad2,
  },
  {
    key: 'gameDirName',
    label: 'Thư mục cài đặt',
    input: 'text',
    placeholder: 'direct',
    description: 'Tên thư mục chứa game sau khi tải về (cạnh Tavrin.exe). Mặc định: direct',
    icon: Folder,
  },
  {
    key: 'gameAutoPath',
    label: 'Thư mục Auto',
    input: 'text',
    placeholder: 'direct/auto hoặc direct/autou/autopk.exe',
    description:
      'Đường dẫn thư mục Auto hoặc file Auto .exe tính từ thư mục launcher. Nếu là .exe app sẽ mở file, nếu là thư mục app sẽ mở thư mục.',
    icon: FolderCog,
  },
  {
    key: 'gameSettingsFileName',
    label: 'File cấu hình màn hình',
    input: 'text',
    placeholder: 'marolin.ini',
    description: 'Tên file trong thư mục game cần ghi khi user chọn 800x600 hoặc 1024x768.',
    icon: FileCog,
  },
  {
    key: 'gameResolution800',
    label: 'Nội dung cấu hình 800x600',
    input: 'textarea',
    placeholder: 'manhinh = 0',
    description: 'Toàn bộ nội dung sẽ được ghi vào file cấu hình khi chọn 800x600.',
    icon: Monitor,
  },
  {
    key: 'gameResolution1024',
    label: 'Nội dung cấu hình 1024x768',
    input: 'textarea',
    placeholder: 'manhinh = 1',
    description: 'Toàn bộ nội dung sẽ được ghi vào file cấu hình khi chọn 1024x768.',
    icon: Monitor,
  },
  {
    key: 'taiGameHint',
    label: 'Gợi ý (Tải game)',
    input: 'text',
    placeholder: 'Nhấn "Tải qua trình duyệt" nếu file lớn...',
    description: 'Text hiển thị trong box cảnh báo khi user mở trang Tải Game',
    icon: Lightbulb,
    wide: true,
  },
  {
    key: 'gameDownloadResume',
    label: 'Tải tiếp khi mất kết nối',
    input: 'switch',
    switchText: { on: 'Đang bật tải tiếp', off: 'Đang tắt tải tiếp' },
    description:
      'Bật để giữ phần đã tải khi mất mạng hoặc khi người chơi bấm Dừng; lần tải sau chỉ xin phần còn lại. Tắt: mỗi lần tải lại từ đầu.',
    icon: Download,
  },
  {
    key: 'gameDownloadShowSpeed',
    label: 'Hiện tốc độ tải',
    input: 'switch',
    switchText: { on: 'Đang hiện tốc độ và thời gian còn lại', off: 'Đang ẩn tốc độ tải' },
    description: 'Bật để trang Vào Game hiện tốc độ tải và thời gian còn lại dưới thanh tiến trình.',
    icon: Eye,
  },
  {
    key: 'gameUpdateMirrors',
    label: 'Update Host dự phòng',
    input: 'textarea',
    placeholder: 'https://mirror1.tenmien-cua-ban.vn/files\nhttps://mirror2.tenmien-cua-ban.vn/files',
    description:
      'Mỗi dòng một host chứa cùng các file cập nhật. Khi Update Host lỗi (mất kết nối, lỗi 5xx, 404) với một file, app thử lần lượt các host này. list.pak luôn lấy từ Update Host chính, nên file tải từ host dự phòng vẫn phải đúng hash.',
    icon: Globe,
  },
  {
    key: 'gameDownloadMirrors',
    label: 'URL tải Game dự phòng',
    input: 'textarea',
    placeholder: 'https://mirror1.tenmien-cua-ban.vn/game.zip',
    description: 'Mỗi dòng một URL khác của bộ cài Full, thử lần lượt khi URL tải Game chính lỗi (mất kết nối, lỗi 5xx, 404).',
    icon: Download,
  },
  {
    key: 'gameUpdateParallel',
    label: 'Số file tải cùng lúc',
    input: 'text',
    placeholder: '1',
    description:
      'Số file cập nhật tải song song (1 đến 8). Mặc định 1: tải lần lượt từng file. Tăng lên khi có nhiều file nhỏ và máy chủ ở xa.',
    icon: Server,
  },
  {
    key: 'gameUpdateFineEdges',
    label: 'Cập nhật khối mịn ở mép',
    input: 'switch',
    switchText: { on: 'Đang bật khớp khối mịn', off: 'Đang tắt khớp khối mịn' },
    description:
      'Khi host có list.pak.blocks: bật để khối ở hai mép đoạn thay đổi chỉ tải phần đã đổi (ít byte hơn, thêm vài lượt hỏi host).',
    icon: FileCog,
  },
];
