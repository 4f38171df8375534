-- A portal.db written by tavrin-portal before the schema carried a version
-- (user_version 0), after a short session: the demo world (admin "admin",
-- password "quan-tri-cu-1"; player "demo", password "mat-khau-cu-1"; both
-- hashed with --fast-password-hash), a registration, sign-ins, an admin
-- token refresh, a card, a bank order paid by a SePay notification, an open
-- bank order, an uploaded file and a new post. News posts 3-10 were deleted
-- to keep it small. Made with `sqlite3 portal.db .dump`; never edit it:
-- it stands for files already in the field.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  password2_hash TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  n_ext_point INTEGER NOT NULL DEFAULT 1,
  n_ext_point1 INTEGER NOT NULL DEFAULT 0,
  n_ext_point2 INTEGER NOT NULL DEFAULT 0,
  tien_that INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
INSERT INTO users VALUES(1,'demo','$argon2id$v=19$m=8,t=1,p=1$1yof4KLlLtotzXtbx63QnQ$gZiSzNivf1xHUl83HFDbntUZERLTaoXhOp2dfTz0eYA','$argon2id$v=19$m=8,t=1,p=1$1yof4KLlLtotzXtbx63QnQ$gZiSzNivf1xHUl83HFDbntUZERLTaoXhOp2dfTz0eYA','demo@tavrin.example','0912345678',1,550,20,50000,1797554561);
INSERT INTO users VALUES(2,'nguoichoi2','$argon2id$v=19$m=8,t=1,p=1$14hQLFodCY2Fzmg4Z5yvRQ$Q6rTOwc1+sUIWbeaorVfQ8RZtZPewZVIUeDhU2Fak18','$argon2id$v=19$m=8,t=1,p=1$14hQLFodCY2Fzmg4Z5yvRQ$Q6rTOwc1+sUIWbeaorVfQ8RZtZPewZVIUeDhU2Fak18','hai@tavrin.example','0987654321',1,0,0,0,1797554566);
CREATE TABLE admins (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_login_at INTEGER
);
INSERT INTO admins VALUES(1,'admin','$argon2id$v=19$m=8,t=1,p=1$B8oP6vXjzO7yuQ5s0Oghaw$VvpqlcrkOniDS05la9lB+0DYbqB+wX3JXWjYFd6/uLI',1797554561,1797554566);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind IN ('player', 'admin')),
  subject_id INTEGER NOT NULL,
  access_hash TEXT NOT NULL UNIQUE,
  access_expires INTEGER NOT NULL,
  refresh_hash TEXT NOT NULL UNIQUE,
  refresh_expires INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
INSERT INTO sessions VALUES(1,'player',1,'8795f2c885577e99b9c7091dbb535ac7195ef2841ac6ad7476a8c6f1cebd09b9',1798159362,'9ff7d4e5060139f4352b76f13ffc53fb7690cc086d0740079c4f766b48c0f5e4',1800146562,0,1797554562);
INSERT INTO sessions VALUES(2,'admin',1,'1148ecdd6be8c0e31d8c30018f004e67a749de64bf15d278d036de581d23397b',1797555474,'a209dc56fc3051b10abc8328ad78c2fc2249bee9e0fb06e500acc8be7e73697e',1798159374,0,1797554566);
CREATE TABLE used_refresh_tokens (
  refresh_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL,
  used_at INTEGER NOT NULL
);
INSERT INTO used_refresh_tokens VALUES('878c75902efa8c3beecbd7709d1e8916307475e70bd6c694a9ad514337075dca',2,1797554574);
CREATE TABLE settings (
  scope TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (scope, key)
);
INSERT INTO settings VALUES('web','site_name','"Tavrin"');
INSERT INTO settings VALUES('web','site_description','"Giang hồ rộng lớn, mỗi môn phái một con đường. Bản demo của cổng Tavrin."');
INSERT INTO settings VALUES('web','background_pc','"/uploads/demo/nen-pc.svg"');
INSERT INTO settings VALUES('web','background_mobile','"/uploads/demo/nen-mobile.svg"');
INSERT INTO settings VALUES('web','link_pc','"#"');
INSERT INTO settings VALUES('web','link_zalo','"#"');
INSERT INTO settings VALUES('web','link_facebook','"#"');
INSERT INTO settings VALUES('web','link_youtube','"#"');
INSERT INTO settings VALUES('web','link_tiktok','"#"');
INSERT INTO settings VALUES('web','show_admin_login_url','"true"');
INSERT INTO settings VALUES('web','admin_secure_key','"pavlek3"');
INSERT INTO settings VALUES('web','registration_enabled','"true"');
INSERT INTO settings VALUES('payment','payment_bank_account','"0000123456789"');
INSERT INTO settings VALUES('payment','payment_bank_code','"DEMO"');
INSERT INTO settings VALUES('payment','payment_bank_enabled','true');
INSERT INTO settings VALUES('payment','payment_bank_holder','"TAVRIN DEMO"');
INSERT INTO settings VALUES('payment','payment_bank_name','"Ngân hàng Thử Nghiệm"');
INSERT INTO settings VALUES('payment','payment_bank_template','"compact"');
INSERT INTO settings VALUES('payment','payment_bonus_enabled','false');
INSERT INTO settings VALUES('payment','payment_bonus_min_amount','100000');
INSERT INTO settings VALUES('payment','payment_bonus_type','"percent"');
INSERT INTO settings VALUES('payment','payment_bonus_value','0');
INSERT INTO settings VALUES('payment','payment_callback_secret_digest','"91d47dd435e8f0468ad10d28d2da82870c83e67a548911dc5f90ebc9aee72c3c"');
INSERT INTO settings VALUES('payment','payment_card_enabled','true');
INSERT INTO settings VALUES('payment','payment_conversion_table','[{"amount":10000,"knb":1,"xu":10},{"amount":20000,"knb":2,"xu":20},{"amount":50000,"knb":5,"xu":50},{"amount":100000,"knb":10,"xu":100},{"amount":200000,"knb":20,"xu":200},{"amount":500000,"knb":50,"xu":500}]');
INSERT INTO settings VALUES('payment','payment_game_currency','"xu"');
INSERT INTO settings VALUES('payment','payment_knb_column','"nExtPoint2"');
INSERT INTO settings VALUES('payment','payment_xu_column','"nExtPoint1"');
INSERT INTO settings VALUES('app','appTitle','"Tavrin"');
INSERT INTO settings VALUES('app','gameDownloadUrl','"http://127.0.0.1:0/uploads/client/tavrin-demo-client.zip"');
INSERT INTO settings VALUES('app','gameUpdateHost','"http://127.0.0.1:0/uploads/update"');
INSERT INTO settings VALUES('app','gameUpdateHashFiles','"game.exe"');
INSERT INTO settings VALUES('app','gameExeName','"game.exe"');
INSERT INTO settings VALUES('app','gameDirName','"direct"');
INSERT INTO settings VALUES('app','gameSettingsFileName','"marolin.ini"');
INSERT INTO settings VALUES('advanced','maintenance_mode','false');
INSERT INTO settings VALUES('advanced','max_characters_per_account','3');
CREATE TABLE news_posts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  category TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  is_hot INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
INSERT INTO news_posts VALUES(1,'Khai mở máy chủ Thanh Vân Lĩnh','khai-mo-may-chu-thanh-van-linh','tin-tuc','/uploads/demo/khai-mo-may-chu-thanh-van-linh.svg','','Máy chủ mới Thanh Vân Lĩnh chính thức đón các hiệp khách từ 20 giờ tối nay.','<p>Sau nhiều tuần chuẩn bị, máy chủ <strong>Thanh Vân Lĩnh</strong> chính thức mở cửa. Mỗi hiệp khách gia nhập trong ba ngày đầu nhận một túi lương khô và một con ngựa gỗ dùng trong bảy ngày.</p><p>Hãy cập nhật phiên bản mới nhất trước khi vào game.</p>',1,1,1796690561,1796690561);
INSERT INTO news_posts VALUES(2,'Bảo trì định kỳ sáng thứ Hai','bao-tri-dinh-ky-sang-thu-hai','tin-tuc','/uploads/demo/bao-tri-dinh-ky-sang-thu-hai.svg','','Hệ thống tạm dừng từ 6 giờ đến 8 giờ sáng để nâng cấp máy chủ.','<p>Trong thời gian bảo trì, các hiệp khách không thể đăng nhập. Sau bảo trì, mỗi tài khoản được tặng <em>5 Hồi Khí Đan</em> như lời cảm ơn.</p>',0,1,1796776961,1796776961);
INSERT INTO news_posts VALUES(11,'Bảo trì máy chủ','bao-tri-may-chu','su-kien','','','','<p>Bảo trì 2 giờ</p>',1,1,1797554584,1797554584);
CREATE TABLE banners (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL DEFAULT '',
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
INSERT INTO banners VALUES(1,'Thanh Vân Lĩnh','/uploads/demo/banner-thanh-van-linh.svg','/tin-tuc/bai-viet?slug=khai-mo-may-chu-thanh-van-linh',1,1,1797554561);
INSERT INTO banners VALUES(2,'Lôi đài Tử Cấm','/uploads/demo/banner-loi-dai-tu-cam.svg','/tin-tuc/bai-viet?slug=loi-dai-tu-cam-mua-xuan',2,1,1797554561);
INSERT INTO banners VALUES(3,'Hội hoa đăng','/uploads/demo/banner-hoi-hoa-dang.svg','/tin-tuc/bai-viet?slug=hoi-hoa-dang-ben-bo-lac-thuy',3,1,1797554561);
CREATE TABLE cards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  card_key TEXT NOT NULL UNIQUE,
  card_name TEXT NOT NULL,
  rate INTEGER NOT NULL DEFAULT 100,
  status INTEGER NOT NULL DEFAULT 0
);
INSERT INTO cards VALUES(1,'THIENLONG','Thẻ Thiên Long',100,0);
INSERT INTO cards VALUES(2,'KIMPHUONG','Thẻ Kim Phượng',95,0);
INSERT INTO cards VALUES(3,'HUYENVU','Thẻ Huyền Vũ',90,1);
CREATE TABLE transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('card', 'bank')),
  status INTEGER NOT NULL DEFAULT 0,
  amount_requested INTEGER NOT NULL,
  amount_actual INTEGER NOT NULL DEFAULT 0,
  game_amount INTEGER NOT NULL DEFAULT 0,
  bonus_amount INTEGER NOT NULL DEFAULT 0,
  game_currency TEXT NOT NULL DEFAULT 'xu',
  credit_column TEXT NOT NULL DEFAULT 'nExtPoint1',
  trans_id TEXT UNIQUE,
  transfer_content TEXT UNIQUE,
  bank_key TEXT NOT NULL DEFAULT '',
  expire_at INTEGER NOT NULL DEFAULT 0,
  card_key TEXT NOT NULL DEFAULT '',
  card_serial TEXT NOT NULL DEFAULT '',
  card_pin TEXT NOT NULL DEFAULT '',
  reference_code TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
INSERT INTO transactions VALUES(1,1,'card',0,50000,0,50,0,'xu','nExtPoint1','THE1576654122',NULL,'',0,'THIENLONG','12345678901','987654321012',NULL,1797554579,1797554579);
INSERT INTO transactions VALUES(2,1,'bank',1,50000,50000,50,0,'xu','nExtPoint1','NH318545885373','TAVRIND4USH7KA','default',1797555479,'','','','FT-CU-0001',1797554579,1797554583);
INSERT INTO transactions VALUES(3,1,'bank',0,100000,0,100,0,'xu','nExtPoint1','NH035061719045','TAVRINCFUYUSB4','default',1797555483,'','','',NULL,1797554583,1797554583);
CREATE TABLE payment_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reference_code TEXT NOT NULL UNIQUE,
  content TEXT NOT NULL,
  amount INTEGER NOT NULL,
  account_number TEXT NOT NULL,
  transaction_id INTEGER,
  outcome TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
INSERT INTO payment_events VALUES(1,'FT-CU-0001','CK TAVRIND4USH7KA',50000,'0000123456789',2,'credited',1797554583);
CREATE TABLE files (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  stored_path TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
INSERT INTO files VALUES(1,'huong-dan.txt','/uploads/files/09bca0d93381f59750b108d2.txt',14,1797554584);
CREATE TABLE logs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
INSERT INTO logs VALUES(1,'demo','login','Người chơi đăng nhập','127.0.0.1',1797554562);
INSERT INTO logs VALUES(2,'nguoichoi2','register','Đăng ký tài khoản mới','127.0.0.1',1797554566);
INSERT INTO logs VALUES(3,'admin','admin_login','Admin đăng nhập','127.0.0.1',1797554566);
INSERT INTO logs VALUES(4,'admin','update_payment_settings','Cập nhật cấu hình nạp thẻ','127.0.0.1',1797554579);
INSERT INTO logs VALUES(5,'demo','card_submit','Gửi thẻ THIENLONG mệnh giá 50000 (THE1576654122)','127.0.0.1',1797554579);
INSERT INTO logs VALUES(6,'demo','bank_order','Tạo đơn chuyển khoản NH318545885373 số tiền 50000','127.0.0.1',1797554579);
INSERT INTO logs VALUES(7,'sepay','payment_callback','FT-CU-0001: credited (50000 VNĐ)','127.0.0.1',1797554583);
INSERT INTO logs VALUES(8,'demo','bank_order','Tạo đơn chuyển khoản NH035061719045 số tiền 100000','127.0.0.1',1797554583);
INSERT INTO logs VALUES(9,'admin','upload_file','Tải lên file huong-dan.txt','127.0.0.1',1797554584);
INSERT INTO logs VALUES(10,'admin','create_post','Tạo bài viết #11: Bảo trì máy chủ','127.0.0.1',1797554584);
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('admins',1);
INSERT INTO sqlite_sequence VALUES('users',2);
INSERT INTO sqlite_sequence VALUES('news_posts',11);
INSERT INTO sqlite_sequence VALUES('banners',3);
INSERT INTO sqlite_sequence VALUES('cards',3);
INSERT INTO sqlite_sequence VALUES('sessions',2);
INSERT INTO sqlite_sequence VALUES('logs',10);
INSERT INTO sqlite_sequence VALUES('transactions',3);
INSERT INTO sqlite_sequence VALUES('payment_events',1);
INSERT INTO sqlite_sequence VALUES('files',1);
CREATE INDEX transactions_user ON transactions(user_id, id);
COMMIT;
