const GENRES = ['Nhập vai nhiều người chơi', 'Theo lượt', 'Bắn súng', 'Giải trí', 'Hành động'] as const;

export interface GameEntry {
  id: string;
  title: string;
  genre: string;
  image: string;
}

/** The games the launcher offers; pressing a card opens its launcher view. */
export function GameList({ siteName, games, onSelect }: { siteName: string; games: GameEntry[]; onSelect(id: string): void }) {
  return (
    <section className="game-list">
      <h2 className="game-list__site">{siteName}</h2>
      <h1 className="game-list__title">Danh sách Games</h1>
      <ul className="game-list__genres" aria-label="Thể loại">
        {GENRES.map((genre) => (
          <li key={genre} className="chip">
            {genre}
          </li>
        ))}
      </ul>
      <div className="game-list__grid">
        {games.map((game) => (
          <button key={game.id} type="button" className="game-card" onClick={() => onSelect(game.id)}>
            <img src={game.image} alt="" className="game-card__image" width={640} height={360} />
            <span className="game-card__body">
              <span className="game-card__genre">{game.genre}</span>
              <span className="game-card__title">{game.title}</span>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
