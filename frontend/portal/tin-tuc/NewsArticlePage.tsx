import './news-article.css';

import { Loader2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router-dom';

import { getApiBaseUrl } from '../../shared/api/base-url';
import { getNewsDetail, type NewsArticle } from '../../shared/api/news-api';
import { answerMessage, isRequestCancel } from '../../shared/api/player-api';
import { formatDate } from '../../shared/format/format';
import { resolveAssetUrl, rewriteContentImages } from '../../shared/format/asset-url';
import { categoryText } from '../../shared/news/news-categories';
import {
  articleReferenceOf,
  breadcrumbOf,
  isCategoryOnly,
  sameReference,
  type ArticleReference,
} from './article-reference';

const EMPTY_CONTENT = '<p>Nội dung đang được cập nhật.</p>';

type Sanitize = (html: string) => string;

// The sanitizer (DOMPurify) loads beside the article's request, not with the
// page: only an article's body needs it.
const loadSanitizer = (): Promise<Sanitize> =>
  import('../../shared/html/sanitize-rich-text').then((module) => module.sanitizeRichText);

interface LoadedArticle {
  post: NewsArticle;
  sanitize: Sanitize;
}

/** The reference the address names, kept as the same object while it names the same article. */
function useArticleReference(): ArticleReference {
  const { pathname, search } = useLocation();
  const [reference, setReference] = useState<ArticleReference>(() => articleReferenceOf(pathname, search));
  useEffect(() => {
    const next = articleReferenceOf(pathname, search);
    setReference((current) => (sameReference(current, next) ? current : next));
  }, [pathname, search]);
  return reference;
}

export default function NewsArticlePage() {
  const reference = useArticleReference();
  const navigate = useNavigate();
  const [article, setArticle] = useState<LoadedArticle | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!reference.slug && !reference.id) {
      setLoading(false);
      return;
    }
    setLoading(true);
    setError(null);
    setArticle(null);
    if (isCategoryOnly(reference)) {
      navigate('/', { replace: true });
      return;
    }
    // Leaving the page or naming another article drops this answer.
    const controller = new AbortController();
    Promise.all([getNewsDetail(reference, controller.signal), loadSanitizer()]).then(
      ([answer, sanitize]) => {
        if (controller.signal.aborted) return;
        if (answer?.success && answer.post) setArticle({ post: answer.post, sanitize });
        else setError(answer?.message || 'Không tìm thấy bài viết');
        setLoading(false);
      },
      (failure: unknown) => {
        if (controller.signal.aborted || isRequestCancel(failure)) return;
        setError(answerMessage(failure) || 'Không thể tải bài viết');
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [reference, attempt, navigate]);

  const crumb = breadcrumbOf(reference, article?.post.Title);

  return (
    <div className="article-page">
      <div className="article-page__inner">
        <nav className="article-crumbs" aria-label="Đường dẫn">
          <Link to="/">Trang chủ</Link>
          <span aria-hidden="true">/</span>
          <Link to={crumb.href} aria-current="page">
            {crumb.label}
          </Link>
        </nav>

        {loading ? (
          <div className="article-state" role="status">
            <Loader2 className="spin" size={28} aria-hidden="true" />
            <p>Đang tải bài viết...</p>
          </div>
        ) : error !== null ? (
          <div className="article-state article-state--error" role="alert">
            <h1>Không thể tải bài viết</h1>
            <p>{error}</p>
            <button type="button" className="button" onClick={() => setAttempt((n) => n + 1)}>
              Thử lại
            </button>
          </div>
        ) : article ? (
          <ArticleView article={article.post} sanitize={article.sanitize} />
        ) : (
          <div className="article-state">
            <h1>Nội dung đang được cập nhật</h1>
          </div>
        )}

        <Link className="article-back" to="/">
          Quay lại trang chủ
        </Link>
      </div>
    </div>
  );
}

function ArticleView({ article, sanitize }: { article: NewsArticle; sanitize: Sanitize }) {
  const base = getApiBaseUrl();
  const image = article.Image ? resolveAssetUrl(article.Image, base) : '';
  const category = categoryText(article.Category);
  const date = article.createdAt ? formatDate(article.createdAt) : article.day || '';
  const html = sanitize(rewriteContentImages(article.Content || EMPTY_CONTENT, base));

  return (
    <article className="article">
      {image && <img className="article__image" src={image} alt="" />}
      <h1 className="article__title">{String(article.Title ?? '')}</h1>
      <p className="article__meta">
        {category && <span className="chip">{category}</span>}
        {date && <time>{date}</time>}
        {Number(article.IsHot) === 1 && <span className="badge-hot">HOT</span>}
      </p>
      <div className="article__body" dangerouslySetInnerHTML={{ __html: html }} />
    </article>
  );
}
