import { Link, NavLink } from 'react-router-dom';

const MAIN_NAV = [
  { number: '01', label: 'Khám phá', to: '/' },
  { number: '02', label: 'Nạp tiền', to: '/nap-tien' },
  { number: '03', label: 'Games', to: '/tai-game' },
] as const;

export function Header() {
  return (
    <header className="site-header">
      <Link to="/" className="site-header__brand">
        <img src="/images/logo_app.png" alt="" width={32} height={32} />
        <span>Tavrin</span>
      </Link>
      <nav aria-label="Điều hướng chính">
        {MAIN_NAV.map((item) => (
          <NavLink key={item.to} to={item.to} end>
            <span>{item.number}</span> {item.label}
          </NavLink>
        ))}
      </nav>
    </header>
  );
}
